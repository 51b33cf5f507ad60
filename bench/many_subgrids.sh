#!/usr/bin/env bash
# Time and peak memory of tessel-cli validate (text and --json), info --tree, info --svg and
# extract --dry-run (text and --svg) on grids of COUNT sub-grids in four shapes
# (tessel-manysubgrids): flat tiles, orphans, one chain COUNT deep, and all overlapping on one
# place. The goal: each at most 1 s and 64 MiB for 100,000 sub-grids. A benchmark, not a test.
#
#   bash bench/many_subgrids.sh [--count N] [--data DIR] [--no-build] [--cli PATH] [--timeout S]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=100000
limit=60
while [ $# -gt 0 ]; do
    case $1 in
    --count) count=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
make=$root/build/tessel-manysubgrids
cd "$data"
printf '%-12s %-26s %8s %9s %6s %12s\n' shape command "time s" "peak MiB" status "stdout bytes"
for shape in flat orphans chain overlapping; do
    grid=many-$shape-$count.gsb
    [ -f "$grid" ] || "$make" "$grid" "$count" "$shape"
    while IFS='|' read -r label args; do
        rm -f many-out.gsb
        status=0
        # shellcheck disable=SC2086
        timeout "$limit" /usr/bin/time -f '%e %M' -o many.time "$cli" $args > many.out 2> /dev/null ||
            status=$?
        if [ "$status" = 124 ]; then
            seconds=">$limit"; mib=-
        else
            read -r seconds kib < <(tail -n 1 many.time)
            mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
        fi
        printf '%-12s %-26s %8s %9s %6s %12s\n' "$shape" "$label" "$seconds" "$mib" "$status" \
            "$(stat -c %s many.out)"
        rm -f many.out
    done <<LIST
validate|validate $grid
validate --json|validate $grid --json
info --tree|info $grid --tree
info --svg|info $grid --svg many.svg
extract --dry-run|extract $grid many-out.gsb --limits 9 14 128 109 --dry-run
extract --dry-run --svg|extract $grid many-out.gsb --limits 9 14 128 109 --dry-run --svg many.svg
LIST
done
