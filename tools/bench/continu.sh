#!/usr/bin/env bash
# Long-run benchmark of the continuous recording: nine catalogue instruments sending on their
# own, played by the simulator on pseudo-terminals, the first one the master instrument at 20
# records per second, and the program (its window, or the recorder without one) recording every
# sample to a file for 3 hours. Prints the program's share of one core and its resident memory
# along the run, then the rows written against the samples taken (the abscissa is the sample
# number: rows must follow 1, 2, 3... without a gap or a duplicate), and the RSS at start and end,
# with its anonymous part (heap and other private memory; the rest is mostly the libraries' and
# fonts' pages, mapped in as the program first uses them).
#
#   tools/bench/continu.sh [--cadence N] [--duree S] [--build DOSSIER] [--sans-fenetre]
#     --cadence N     records per second of each instrument (default 20)
#     --duree S       length of the run in seconds (default 10800, 3 hours)
#     --build D       build folder holding telmira and the simulator (default build/)
#     --sans-fenetre  the recorder (telmira --enregistre ... --continu) instead of the window
# The window goes to $DISPLAY when set, else to an Xvfb started here, else to Qt's offscreen
# platform. The program runs from a private folder and private settings.
#   CHARGE_GARDE=1  keeps the run's folder
set -euo pipefail
racine="$(cd "$(dirname "$0")/../.." && pwd)"
build="$racine/build"
cadence=20
duree=10800
fenetre=1
while [ $# -gt 0 ]; do
    case "$1" in
        --cadence) cadence="$2"; shift 2 ;;
        --duree) duree="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --sans-fenetre) fenetre=""; shift ;;
        *) echo "charge : option inconnue $1" >&2; exit 2 ;;
    esac
done
[[ "$cadence" =~ ^[0-9]+$ && "$cadence" -ge 1 && "$cadence" -le 1000 ]] ||
    { echo "charge : --cadence de 1 à 1000" >&2; exit 2; }
[[ "$duree" =~ ^[0-9]+$ && "$duree" -ge 10 ]] || { echo "charge : --duree de 10 s au moins" >&2; exit 2; }
for f in "$build/telmira" "$build/tools/simulateur/simulateur"; do
    [ -x "$f" ] || { echo "charge : $f introuvable (construire d'abord)" >&2; exit 1; }
done

dossier="$(mktemp -d "${TMPDIR:-/tmp}/telmira-continu.XXXXXX")"
pids=()
arrete() {
    # Asked first: an Xvfb killed outright leaves its display locked for the next run.
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    sleep 0.5
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    [ -n "${CHARGE_GARDE:-}" ] && echo "charge : dossier gardé $dossier" >&2 || rm -rf "$dossier"
}
trap arrete EXIT
trap 'exit 130' INT TERM

# Nine instruments that print on their own, each with a noisy value inside its range.
appareils=(
    "CONSORT C3010 auto (pH)|bruit:7,0.05"
    "CONSORT C3010 auto (mS)|bruit:1.25,0.01"
    "CRISON 2002 (pH)|bruit:4,0.05"
    "CRISON 2002 (T)|bruit:25,0.2"
    "Gensis 10|bruit:1,0.01"
    "Meterman 38XR|bruit:5,0.1"
    "Ohaus Pioneer|bruit:50,0.01"
    "Precisa 80 A/125 A|bruit:60,0.01"
    "Schott pH/LF 12 (pH)|bruit:6,0.05"
)
periode=$((1000 / cadence))
[ "$periode" -ge 1 ] || periode=1
args=()
config="[Acquisition]"$'\r\n'
# The master instrument's mode, continuous, the sample number as abscissa.
config+="Deltat=1"$'\r\n'"Duree=120"$'\r\n'"Nvoies=${#appareils[@]}"$'\r\n'"Mode=2"$'\r\n'
config+="Continu=1"$'\r\n'"ContinuMo=0"$'\r\n'"ContinuJour=0"$'\r\n'
for i in "${!appareils[@]}"; do
    nom="${appareils[$i]%%|*}"
    source="${appareils[$i]#*|}"
    args+=(--appareil "$nom" --lien "$dossier/com$((i + 1))" -s "$source" --periode "$periode")
    config+="Nom$i=$nom"$'\r\n'"COM$i=$((i + 1))"$'\r\n'
    export "TELMIRA_COM$((i + 1))=$dossier/com$((i + 1))"
done
# Each instrument's description from the catalogue, with a 100 ms delay: the nine delays then
# allow a 1 s time step, as a teacher sets it in the instrument settings.
for i in "${!appareils[@]}"; do
    nom="${appareils[$i]%%|*}"
    config+=$'\r\n'"$(awk -v s="[$nom]" '
        { l = $0; sub(/\r$/, "", l) }
        l ~ /^\[/ { dedans = (l == s) }
        dedans { if (l ~ /^Delai=/) l = "Delai=100"; printf "%s\r\n", l }' \
        "$racine/instruments/catalogue/catalogue.ini")"
done
config+=$'\r\n'"[Balayage]"$'\r\n'"Abscisse=1"$'\r\n'
printf '%s' "$config" >"$dossier/charge.tm2"

"$build/tools/simulateur/simulateur" "${args[@]}" >"$dossier/simulateur.txt" 2>"$dossier/simulateur.err" &
pids+=($!)
attente=150
until grep -q '^PRET' "$dossier/simulateur.txt" 2>/dev/null; do
    if [ "$attente" -le 0 ]; then
        echo "charge : le simulateur n'a pas démarré" >&2
        cat "$dossier/simulateur.err" >&2
        exit 1
    fi
    attente=$((attente - 1))
    sleep 0.1
done

# The program runs from its own folder, so that its backup table is this run's.
mkdir -p "$dossier/programme" "$dossier/maison"
cp "$build/telmira" "$dossier/programme/telmira"
export HOME="$dossier/maison" XDG_CONFIG_HOME="$dossier/maison/.config"
export XDG_DATA_HOME="$dossier/maison/.local/share" XDG_STATE_HOME="$dossier/maison/.local/state"
export XDG_RUNTIME_DIR="$dossier/maison/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
affichage="${DISPLAY:-}"
if [ -z "$fenetre" ]; then
    affichage="aucun (enregistreur)"
elif [ -z "${DISPLAY:-}" ]; then
    if command -v Xvfb >/dev/null; then
        for n in $(seq 90 120); do
            [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
            Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
            pids+=($!)
            affichage=":$n"
            break
        done
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${affichage#:}" ] && break; sleep 0.1; done
        export DISPLAY="$affichage" QT_QPA_PLATFORM=xcb
    else
        affichage="offscreen"
        export QT_QPA_PLATFORM=offscreen
    fi
fi
# The window started by --acquiert writes beside the set-up, the recorder where --sortie says.
sortie="$dossier/charge.csv"
if [ -n "$fenetre" ]; then
    "$dossier/programme/telmira" --acquiert "$dossier/charge.tm2" >"$dossier/programme.txt" 2>&1 &
else
    "$dossier/programme/telmira" --enregistre "$dossier/charge.tm2" --sortie "$sortie" --continu \
        >/dev/null 2>"$dossier/programme.txt" &
fi
programme=$!
pids+=($programme)

tic=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$programme/stat"; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$programme/status"; }
anon() { awk '/^RssAnon/ {print $2}' "/proc/$programme/status"; }
en_vie() { kill -0 "$programme" 2>/dev/null || { echo "charge : le programme s'est arrêté" >&2; cat "$dossier/programme.txt" >&2; exit 1; }; }

# Start-up is not measured here: the clock starts once the run is under way.
sleep 2
en_vie
cpu0=$(cpu)
t0=$(date +%s%N)
rss0=$(rss)
anon0=$(anon)
echo "Continu : 9 appareils × $cadence enregistrements/s, appareil maître, $duree s, affichage $affichage"
echo "Machine : $(nproc) cœurs, charge moyenne $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%8s %12s %12s %10s %10s %10s\n' "t (s)" "CPU total %" "CPU interv. %" "RSS (Mio)" "anon." "lignes"
points=(10 30 60 120 180 240 300)
for ((t = 600; t <= duree; t += 300)); do points+=("$t"); done
cpu_prec=$cpu0
t_prec=$t0
for p in "${points[@]}"; do
    [ "$p" -le "$duree" ] || break
    maintenant=$(date +%s%N)
    reste=$(((t0 + p * 1000000000 - maintenant) / 1000000))
    [ "$reste" -gt 0 ] && sleep "$(awk -v m="$reste" 'BEGIN {printf "%.3f", m / 1000}')"
    en_vie
    c=$(cpu)
    t=$(date +%s%N)
    r=$(rss)
    an=$(anon)
    l=$(($(wc -l <"$sortie") - 2))
    awk -v p="$p" -v c="$c" -v c0="$cpu0" -v cp="$cpu_prec" -v t="$t" -v t0="$t0" -v tp="$t_prec" \
        -v hz="$tic" -v r="$r" -v an="$an" -v l="$l" 'BEGIN {
            printf "%8d %12.2f %12.2f %10.1f %10.1f %10d\n", p, 100 * (c - c0) / hz / ((t - t0) / 1e9),
                   100 * (c - cp) / hz / ((t - tp) / 1e9), r / 1024, an / 1024, l }'
    cpu_prec=$c
    t_prec=$t
done

reste=$(((t0 + duree * 1000000000 - $(date +%s%N)) / 1000000))
[ "$reste" -gt 0 ] && sleep "$(awk -v m="$reste" 'BEGIN {printf "%.3f", m / 1000}')"
en_vie
rfin=$(rss)
anonfin=$(anon)
cfin=$(cpu)
tfin=$(date +%s%N)
lignes_avant=$(($(wc -l <"$sortie") - 2))
awk -v c="$cfin" -v c0="$cpu0" -v t="$tfin" -v t0="$t0" -v hz="$tic" \
    'BEGIN {printf "Processeur sur toute la mesure : %.2f %% d\047un cœur\n", 100 * (c - c0) / hz / ((t - t0) / 1e9)}'
kill -TERM "$programme" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$programme" 2>/dev/null || break; sleep 0.1; done
# Rows: the abscissa is the sample number, so rows written and samples taken must agree, in
# order and without a duplicate; every channel holds a value.
bilan=$(tail -n +3 "$sortie" | grep -v '^#' | awk -F'\t' -v nv="${#appareils[@]}" '
    { n++; if ($1 + 0 != n) hors++; for (v = 2; v <= nv + 1; v++) if ($v == "") vides++ }
    END { printf "%d %d %d %d", n, $1, hors, vides }')
read -r n dernier hors vides <<<"$bilan"
awk -v a="$rss0" -v b="$rfin" -v c="$anon0" -v d="$anonfin" 'BEGIN {
    printf "RSS au départ %.1f Mio, à la fin %.1f Mio (%+.1f Mio) ; anonyme %.1f → %.1f Mio (%+.1f Mio)\n",
           a / 1024, b / 1024, (b - a) / 1024, c / 1024, d / 1024, (d - c) / 1024 }'
echo "Lignes écrites : $n ($lignes_avant avant l'arrêt), échantillons pris : $dernier, $hors hors d'ordre ou en double, $vides valeurs vides"
echo "Attendu au rythme du maître : $((duree * cadence)) ; fichier $(du -h "$sortie" | cut -f1)"
[ "$n" -eq "$dernier" ] && [ "$hors" -eq 0 ] && [ "$vides" -eq 0 ]
