#!/usr/bin/env bash
# The .tif encoding against GDAL and cp on a 5-million-node grid with smooth shifts, side by
# side in one run: file sizes (the .gsb, ours, gdal_translate -of GTiff -co COMPRESS=DEFLATE
# -co PREDICTOR=3 of the same single sub-grid), the time of gsb -> tif against that
# gdal_translate (goal: at most 1.5 x), of tif -> gsb against cp of the .gsb (goal: at most
# 2 x), and the peak memory of both conversions (goal: 64 MiB whatever the grid's size).
#   bench/gtg.sh [--nodes N] [--data DIR] [--no-build]
set -euo pipefail
source "$(dirname "$0")/common.sh"
nodes=5000000
while [ $# -gt 0 ]; do
    case $1 in
    --nodes) nodes=$2; shift 2 ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done
bench_build
command -v gdal_translate > /dev/null || { echo "gdal_translate (gdal-bin) is missing" >&2; exit 1; }
cd "$data"
grid=gtg-$nodes.gsb
[ -f "$grid" ] || "$root/build/tessel-makegrid" large "$grid" --nodes "$nodes" > /dev/null
rm -f gtg-ours.tif gtg-gdal.tif gtg-back.gsb gtg-copy.gsb

# Seconds and peak KiB of a command, best of three runs for the time. The time is taken by
# the shell to the millisecond (time's own %e counts hundredths, too coarse beside a cp of
# a few hundredths); time gives the peak memory.
measure() { # label command...
    local label=$1 best="" peak=0 stats
    shift
    stats=$(mktemp)
    for _ in 1 2 3; do
        local start=${EPOCHREALTIME/,/.} t m
        /usr/bin/time -o "$stats" -f '%M' "$@" > /dev/null 2>&1
        t=$(awk -v a="$start" -v b="${EPOCHREALTIME/,/.}" 'BEGIN { printf "%.3f", b - a }')
        read -r m < "$stats"
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
        [ "$m" -gt "$peak" ] && peak=$m
    done
    rm -f "$stats"
    printf '%-36s %6s s %9s KiB peak\n' "$label" "$best" "$peak"
    last_time=$best
}

measure "tessel-cli convert gsb -> tif" "$cli" convert "$grid" gtg-ours.tif -q
ours=$last_time
measure "gdal_translate DEFLATE PREDICTOR=3" gdal_translate -q -of GTiff -co COMPRESS=DEFLATE -co PREDICTOR=3 "$grid" gtg-gdal.tif
gdal=$last_time
measure "tessel-cli convert tif -> gsb" "$cli" convert gtg-ours.tif gtg-back.gsb -q
back=$last_time
measure "cp of the .gsb" cp "$grid" gtg-copy.gsb
copy=$last_time
cmp -s "$grid" gtg-back.gsb || { echo "gtg.sh: tif -> gsb did not give the .gsb back" >&2; exit 1; }

size() { stat -c %s "$1"; }
echo
printf '%-34s %12s bytes\n' ".gsb ($nodes nodes)" "$(size "$grid")" \
    "ours (.tif)" "$(size gtg-ours.tif)" "gdal_translate (.tif)" "$(size gtg-gdal.tif)"
awk -v o="$(size gtg-ours.tif)" -v g="$(size gtg-gdal.tif)" -v to="$ours" -v tg="$gdal" \
    -v tb="$back" -v tc="$copy" 'BEGIN {
    printf "\nsize ours / GDAL           %.3f (goal <= 1)\n", o / g
    printf "time gsb->tif / GDAL       %.2f (goal <= 1.5)\n", to / (tg > 0 ? tg : 0.01)
    printf "time tif->gsb / cp         %.2f (goal <= 2)\n", tb / (tc > 0 ? tc : 0.01) }'
