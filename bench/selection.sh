#!/usr/bin/env bash
# Time and peak memory of tessel-cli extract on grids of many sub-grids (tessel-manysubgrids):
# flat top-level ones, orphans whose PARENT names none, and one chain as deep as the table.
# The selection walks each chain once, so all three should take a fraction of a second and
# follow the header table in memory. A benchmark, not a test: nothing here fails CI.
#
#   bash bench/selection.sh [--count N] [--data DIR] [--no-build] [--cli PATH]
#
#   --count N    sub-grids in each grid (default 100000)
#   --data DIR   where the grids go (default build/bench-data)
#   --no-build   use the programs already in build/
#   --cli PATH   measure another tessel-cli (an older build, for a before/after figure)
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=100000
while [ $# -gt 0 ]; do
    case $1 in
    --count) count=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
make=$root/build/tessel-manysubgrids

printf '%-8s %9s %10s %10s %7s  %s\n' shape sub-grids "time s" "peak MiB" status "output sha256 (first 16)"
for shape in flat orphans chain; do
    grid=$data/select-$shape-$count.gsb
    [ -f "$grid" ] || "$make" "$grid" "$count" "$shape"
    out=$data/select-$shape-out.gsb
    rm -f "$out"
    # Every sub-grid lies between 10S and 13S, 110E and 127E: the window takes them all.
    status=0
    /usr/bin/time -f '%e %M' -o "$data/select.time" "$cli" extract "$grid" "$out" --quiet \
        --limits 9 14 128 109 > /dev/null 2>&1 || status=$?
    read -r seconds kib < <(tail -n 1 "$data/select.time")
    sum=$( [ -f "$out" ] && sha256sum "$out" | cut -c1-16 || echo "-")
    printf '%-8s %9s %10s %10.1f %7s  %s\n' "$shape" "$count" "$seconds" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
        "$status" "$sum"
done
