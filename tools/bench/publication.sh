#!/usr/bin/env bash
# What publishing costs a bench: charge.sh (9 instruments × 10 records/s, the window on a time
# base) run in turns without publishing and with publishing to a private mosquitto broker on
# 127.0.0.1 (CHARGE_PUBLIE), so that both see the same machine; prints each run's share of a core
# over the run and the medians.
#
#   tools/bench/publication.sh [--tours N] [--duree S] [--build DOSSIER] [--avant DOSSIER]
#     --tours N      turns, each one run without and one with publishing (default 3)
#     --duree S      length of each run in seconds (default 60)
#     --build D      build folder holding telmira and the simulator (default build/)
#     --avant D      another build, also publishing, measured in the same turns (to compare two
#                    versions of the program)
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
build="$racine/build"
avant=""
tours=3
duree=60
while [ $# -gt 0 ]; do
    case "$1" in
        --tours) tours="$2"; shift 2 ;;
        --duree) duree="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --avant) avant="$2"; shift 2 ;;
        *) echo "publication : option inconnue $1" >&2; exit 2 ;;
    esac
done
command -v mosquitto >/dev/null || { echo "publication : mosquitto absent (tools/paquets.sh)" >&2; exit 2; }

travail="$(mktemp -d "${TMPDIR:-/tmp}/telmira-publication.XXXXXX")"
courtier=""
fin() {
    [ -n "$courtier" ] && kill "$courtier" 2>/dev/null && wait "$courtier" 2>/dev/null
    rm -rf "$travail"
}
trap fin EXIT
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
{
    echo "listener $port 127.0.0.1"
    echo "allow_anonymous true"
    [ "$(id -u)" -eq 0 ] && echo "user root"
} >"$travail/mosquitto.conf"
mosquitto -c "$travail/mosquitto.conf" >"$travail/courtier.log" 2>&1 &
courtier=$!
sleep 1

# One run: its share of a core over the whole run (charge.sh's last "CPU total" line).
mesure() {
    local dossier="$1" publie="$2"
    { CHARGE_PUBLIE="$publie" "$racine/tools/bench/charge.sh" --duree "$duree" --build "$dossier" || true; } |
        awk '$1 ~ /^[0-9]+$/ && NF == 4 {c = $2} END {print c}'
}
mediane() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

sans=() avec=() anciens=()
echo "courtier 127.0.0.1:$port ; $tours tours de $duree s ; machine : $(nproc) cœurs, charge $(cut -d' ' -f1-3 /proc/loadavg)"
for ((t = 1; t <= tours; t++)); do
    sans+=("$(mesure "$build" "")")
    avec+=("$(mesure "$build" "127.0.0.1:$port")")
    ligne="tour $t : sans publier ${sans[-1]} %, en publiant ${avec[-1]} %"
    if [ -n "$avant" ]; then
        anciens+=("$(mesure "$avant" "127.0.0.1:$port")")
        ligne+=", autre construction en publiant ${anciens[-1]} %"
    fi
    echo "$ligne (charge $(cut -d' ' -f1 /proc/loadavg))"
done
ms="$(mediane "${sans[@]}")"
ma="$(mediane "${avec[@]}")"
echo "médianes : sans publier $ms %, en publiant $ma % : la publication coûte $(awk -v a="$ma" -v s="$ms" 'BEGIN {printf "%+.2f", a - s}') % d'un cœur"
if [ -n "$avant" ]; then
    mv="$(mediane "${anciens[@]}")"
    echo "autre construction en publiant : $mv % ($(awk -v a="$mv" -v s="$ms" 'BEGIN {printf "%+.2f", a - s}') % d'un cœur)"
fi
