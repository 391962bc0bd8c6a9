#!/usr/bin/env bash
# Class benchmark: a private mosquitto broker on 127.0.0.1, 30 simulated benches × 9 channels ×
# 10 values a second (bench_classe --charge) and the class view's window (bench_classe --vue),
# which prints its share of a core and its resident memory at the start and every minute, its
# memory at the end, then the median and worst delay from publication to the tiles drawn again.
#
#   tools/bench/classe.sh [--duree S] [--bancs N] [--build DOSSIER]
#     --duree S   length of the measure in seconds (default 120; 600 for the goals' 10 minutes)
#     --bancs N   simulated benches (default 30)
#     --capture F lifelike values instead (one bench leaves, one channel falls silent, one run is
#                 over) and the window saved to F.png at the end: tools/bench/classe.sh --bancs 8
#                 --duree 20 --capture docs/captures/classe.png
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
build="$racine/build"
duree=120
bancs=30
capture=""
while [ $# -gt 0 ]; do
    case "$1" in
        --duree) duree="$2"; shift 2 ;;
        --bancs) bancs="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --capture) capture="$(realpath -m "$2")"; shift 2 ;;
        *) echo "classe : option inconnue $1" >&2; exit 2 ;;
    esac
done
banc="$build/tools/bench/bench_classe"
[ -x "$banc" ] || { echo "classe : $banc absent (cmake --build $build --target bench_classe)" >&2; exit 2; }
command -v mosquitto >/dev/null || { echo "classe : mosquitto absent (tools/paquets.sh)" >&2; exit 2; }

travail="$(mktemp -d "${TMPDIR:-/tmp}/telmira-classe.XXXXXX")"
pids=()
fin() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$travail"
}
trap fin EXIT
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
{
    echo "listener $port 127.0.0.1"
    echo "allow_anonymous true"
    echo "max_queued_messages 100000"
    [ "$(id -u)" -eq 0 ] && echo "user root"
} >"$travail/mosquitto.conf"
mosquitto -c "$travail/mosquitto.conf" >"$travail/courtier.log" 2>&1 &
pids+=($!)
sleep 1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_CONFIG_HOME="$travail/config"
export XDG_CACHE_HOME="$travail/cache"
if [ -n "$capture" ]; then
    "$banc" --charge "mqtt://127.0.0.1:$port" "$bancs" $((duree + 20)) --vitrine >/dev/null &
    pids+=($!)
    "$banc" --vue "mqtt://127.0.0.1:$port" "$duree" --capture "$capture"
    exit
fi
"$banc" --charge "mqtt://127.0.0.1:$port" "$bancs" $((duree + 20)) >/dev/null &
pids+=($!)
echo "courtier 127.0.0.1:$port, $bancs bancs × 9 voies × 10 valeurs/s, mesure de $duree s"
"$banc" --vue "mqtt://127.0.0.1:$port" "$duree"
