#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one for a while on a copy
# of its seed corpus (fuzz-corpus/<cible>, ignored by git), so that none of them can rot.
#   tools/fuzz.sh [secondes par cible, 20 par défaut] [cibles...]
# A crash stops the script with the fuzzer's exit code; its input is in fuzz-corpus/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
duree="${1:-20}"
shift || true
cibles=("$@")
[ ${#cibles[@]} -eq 0 ] && cibles=(decodage ini appareils macro tm2)
"$racine/tools/paquets.sh" clang libclang-rt-14-dev
dossier="$racine/build-fuzz"
CXX=clang++ CC=clang cmake -S "$racine" -B "$dossier" -DTELMIRA_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dossier" -j"$(nproc)" --target "${cibles[@]/#/fuzz_}"
export ASAN_OPTIONS=quarantine_size_mb=64:detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen TELMIRA_TEST=1
for cible in "${cibles[@]}"; do
    mkdir -p "$racine/fuzz-corpus/$cible"
    journal="$racine/fuzz-corpus/$cible.log"
    code=0
    "$dossier/tests/fuzz/fuzz_$cible" -max_total_time="$duree" -print_final_stats=1 \
        -artifact_prefix="$racine/fuzz-corpus/" \
        "$racine/fuzz-corpus/$cible" "$racine/tests/fuzz/corpus/$cible" >"$journal" 2>&1 ||
        code=$?
    echo "fuzz_$cible, $duree s : $(grep -E '^#[0-9]+' "$journal" | tail -1)"
    if [ "$code" -ne 0 ]; then
        tail -40 "$journal"
        exit "$code"
    fi
done
