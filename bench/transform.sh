#!/usr/bin/env bash
# Times tessel-cli transform against PROJ's cct (+proj=hgridshift) on the same N random points
# (default 1,000,000) inside New Zealand's nzgd2kgrid0005.gsb, forward and inverse, on one
# core each, with medians, points per second, the ratio and peak memory, and checks that the
# two give the same coordinates to 1e-10 degrees. Goal: transform at least 10 times cct and
# at least 1,000,000 points/s. A benchmark, not a test: nothing here fails CI.
#
#   bash bench/transform.sh [--runs N] [--points N] [--grid FILE] [--data DIR] [--no-build]
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=3
points=1000000
grid=/usr/share/proj/nzgd2kgrid0005.gsb
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --points) points=$2; shift 2 ;;
    --grid) grid=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done
command -v cct > /dev/null || { echo "cct (proj-bin) is missing" >&2; exit 1; }

bench_build
cd "$data"

# Points inside the grid's main land area (41-35 S, 172-178 E), the same for both tools.
awk -v n="$points" 'BEGIN { srand(20261221); for (i = 0; i < n; i++)
    printf "%.9f %.9f\n", -41 + 6 * rand(), 172 + 6 * rand() }' > points-latlon.txt
awk '{ print $2, $1 }' points-latlon.txt > points-lonlat.txt

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# time_runs OUT CMD...: sets MEDIAN (seconds) and PEAK_KB over $runs runs, output into OUT.
time_runs() {
    local out=$1 times=() peak=0 t kb
    shift
    for ((r = 0; r < runs; r++)); do
        taskset -c 0 /usr/bin/time -f '%e %M' -o time.out "$@" > "$out"
        read -r t kb < time.out
        times+=("$t")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    MEDIAN=$(printf '%s\n' "${times[@]}" | median)
    PEAK_KB=$peak
}

printf 'transform vs cct on %s points in %s, %s runs each, medians, one core (taskset -c 0)\n' \
    "$points" "$(basename "$grid")" "$runs"
printf '%-8s %10s %12s %10s %12s %8s %9s %9s  %s\n' direction "cct s" "cct pts/s" "ours s" \
    "ours pts/s" ratio "cct MiB" "ours MiB" agreement
for direction in forward inverse; do
    flag=() cflag=()
    [ "$direction" = inverse ] && flag=(--inverse) cflag=(-I)
    time_runs cct.out cct -d 10 -z 0 -t 0 "${cflag[@]}" +proj=hgridshift +grids="$grid" points-lonlat.txt
    cct_s=$MEDIAN cct_kb=$PEAK_KB
    time_runs ours.out "$cli" transform "$grid" "${flag[@]}" --input points-latlon.txt
    ours_s=$MEDIAN ours_kb=$PEAK_KB
    agreement=$(paste -d ' ' cct.out ours.out | awk '
        { d1 = $1 - $6; d2 = $2 - $5; if (d1 < 0) d1 = -d1; if (d2 < 0) d2 = -d2
          if (d1 > 1.000001e-10 || d2 > 1.000001e-10) bad++ }
        END { printf "%d of %d differ by more than 1e-10 degrees", bad, NR }')
    awk -v d="$direction" -v n="$points" -v c="$cct_s" -v o="$ours_s" -v ck="$cct_kb" \
        -v ok="$ours_kb" -v a="$agreement" 'BEGIN {
        printf "%-8s %10.2f %12.0f %10.2f %12.0f %8.1f %9.1f %9.1f  %s\n", d, c, n / c, o,
            n / (o > 0 ? o : 0.01), c / (o > 0 ? o : 0.01), ck / 1024, ok / 1024, a }'
done
