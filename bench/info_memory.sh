#!/usr/bin/env bash
# Peak memory and time of tessel-cli info, as text and as JSON, on grids with big sub-grid
# tables (tessel-manysubgrids: flat top-level sub-grids of 2 x 2 nodes). Both forms are
# written one sub-grid at a time, so the peak should follow the header table (about 120 bytes
# a sub-grid), not the size of the output. A benchmark, not a test: nothing here fails CI.
#
#   bash bench/info_memory.sh [--counts "10000 100000"] [--data DIR] [--no-build] [--cli PATH]
#
#   --counts LIST  sub-grid counts to measure (default "10000 100000")
#   --data DIR     where the grids go (default build/bench-data)
#   --no-build     use the programs already in build/
#   --cli PATH     measure another tessel-cli (an older build, for a before/after figure)
set -euo pipefail
source "$(dirname "$0")/common.sh"
counts="10000 100000"
while [ $# -gt 0 ]; do
    case $1 in
    --counts) counts=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
make=$root/build/tessel-manysubgrids

printf '%-10s %-6s %12s %10s %14s  %s\n' sub-grids form "peak MiB" "time s" "output bytes" "sha256 (first 16)"
for n in $counts; do
    grid=$data/many-$n.gsb
    [ -f "$grid" ] || "$make" "$grid" "$n"
    for form in text json; do
        flag=()
        [ "$form" = json ] && flag=(--json)
        out=$data/many-$n.$form
        /usr/bin/time -f '%M %e' -o "$data/time.txt" "$cli" info "$grid" "${flag[@]}" > "$out"
        read -r kib secs < "$data/time.txt"
        printf '%-10s %-6s %12.1f %10s %14s  %s\n' "$n" "$form" "$(awk "BEGIN { print $kib / 1024 }")" \
            "$secs" "$(stat -c %s "$out")" "$(sha256sum "$out" | cut -c1-16)"
        rm -f "$out"
    done
done
