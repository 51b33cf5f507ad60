#!/usr/bin/env bash
# Times tessel-cli validate on a grid of N nodes (default 5,000,000) in both encodings next to
# cp of the same file, with medians, the ratio and peak memory. The target: validate takes at
# most twice what cp takes. A benchmark, not a test: nothing here fails CI. The page cache
# is warm for both (each file is read once before the timed runs).
#
#   bash bench/validate.sh [--runs N] [--nodes N] [--data DIR] [--no-build]
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=9
nodes=5000000
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
makegrid=$root/build/tessel-makegrid
cd "$data"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# time_runs CMD...: sets MEDIAN (seconds) and PEAK_KB over $runs runs.
time_runs() {
    local times=() peak=0 t kb
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -f '%e %M' -o time.out "$@" > /dev/null
        read -r t kb < time.out
        times+=("$t")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    MEDIAN=$(printf '%s\n' "${times[@]}" | median)
    PEAK_KB=$peak
}

printf 'tessel-cli validate on %s nodes, %s runs each, medians; %s cores (nproc)\n' \
    "$nodes" "$runs" "$(nproc)"
printf '%-6s %12s %10s %10s %8s %10s  %s\n' grid bytes "cp s" "validate s" ratio "peak MiB" outcome
for ext in gsb asc; do
    grid=validate-$nodes.$ext
    [ -f "$grid" ] || "$makegrid" large "$grid" --nodes "$nodes" > /dev/null
    cat "$grid" > /dev/null
    time_runs cp "$grid" cp.out
    cp_s=$MEDIAN
    time_runs "$cli" validate "$grid"
    outcome=$("$cli" validate "$grid" | tail -1)
    printf '%-6s %12s %10s %10s %8s %10.1f  %s\n' "$ext" "$(stat -c %s "$grid")" "$cp_s" "$MEDIAN" \
        "$(awk -v a="$MEDIAN" -v b="$cp_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
        "$(awk -v k="$PEAK_KB" 'BEGIN { print k / 1024 }')" "$outcome"
    rm -f cp.out
done
rm -f time.out
