#!/usr/bin/env bash
# Times tessel-cli info --svg FILE --shade MODE on a grid of N nodes (default 5,000,000), each
# mode, and compare GRID GRID --svg FILE (the difference field: both grids read whole), with
# the median time and peak memory. Targets: at most 2 s and 128 MiB. A benchmark,
# not a test: nothing here fails CI.
#
#   bash bench/shade.sh [--runs N] [--nodes N] [--data DIR] [--no-build]
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=3
nodes=5000000
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
cd "$data"
grid=shade-$nodes.gsb
[ -f "$grid" ] || "$root/build/tessel-makegrid" large "$grid" --nodes "$nodes" > /dev/null

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'info --svg --shade on %s nodes (%s), %s runs each, medians\n' "$nodes" "$grid" "$runs"
printf '%-10s %8s %10s %12s\n' mode "s" "peak MiB" "svg bytes"
for mode in lat lon magnitude accuracy; do
    times=() peak=0
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -f '%e %M' -o time.out "$cli" info "$grid" --svg shade.svg --shade "$mode" -q > /dev/null
        read -r t kb < time.out
        times+=("$t")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    printf '%-10s %8s %10.1f %12s\n' "$mode" "$(printf '%s\n' "${times[@]}" | median)" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(stat -c %s shade.svg)"
done
times=() peak=0
for ((r = 0; r < runs; r++)); do
    /usr/bin/time -f '%e %M' -o time.out "$cli" compare "$grid" "$grid" --svg difference.svg > /dev/null
    read -r t kb < time.out
    times+=("$t")
    [ "$kb" -gt "$peak" ] && peak=$kb
done
printf '%-10s %8s %10.1f %12s\n' "compare" "$(printf '%s\n' "${times[@]}" | median)" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(stat -c %s difference.svg)"
