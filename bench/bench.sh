#!/usr/bin/env bash
# Times tessel-cli extract on generated grids next to cp of the same bytes and GDAL's
# gdal_translate -of NTv2: the four encoding pairs, on the whole grid and on a middle window.
# Prints medians, ratios, peak memory and a checksum of every output (so a faster build can
# be shown to write the very same bytes). A benchmark, not a test: nothing here fails CI.
# "cli" is the whole tessel-cli run (start-up, header read, its 100 ms progress polls);
# "engine" is CGridEngine::Extract alone, timed inside tessel-enginecut. Targets are judged
# on the cli column.
#
#   bash bench/bench.sh [--runs N] [--nodes N] [--data DIR] [--no-build] [--big]
#
#   --runs N     timed runs of each command (default 5); the median is shown
#   --nodes N    nodes of the large single sub-grid grid (default 5000000)
#   --data DIR   where the grids and outputs go (default build/bench-data)
#   --no-build   use the programs already in build/
#   --big        also cut a grid whose ASCII output passes 2 GiB, once, on a terminal so the
#                progress bar shows; needs about 4 GB of disk
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=5
nodes=5000000
big=0
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --nodes) nodes=$2; shift 2 ;;
    --big) big=1; shift ;;
    *) bench_option "$@"; shift "$taken" ;;
    esac
done

bench_build
makegrid=$root/build/tessel-makegrid
enginecut=$root/build/tessel-enginecut
for tool in "$cli" "$makegrid" "$enginecut" /usr/bin/time gdal_translate sha256sum; do
    command -v "$tool" > /dev/null || { echo "bench.sh: $tool is missing" >&2; exit 1; }
done
cd "$data"

# --- grids ------------------------------------------------------------------------------
if [ "$(cat grids.nodes 2> /dev/null)" != "$nodes" ]; then
    rm -f large.gsb large.asc nested.gsb nested.asc
    "$makegrid" large large.gsb --nodes "$nodes"
    "$makegrid" large large.asc --nodes "$nodes"
    "$makegrid" nested nested.gsb
    "$makegrid" nested nested.asc
    echo "$nodes" > grids.nodes
fi

# Limits as packed D.MMSS texts (south, east). The large grid's north-west node is 10S 110E,
# its nodes 10" apart: "whole" encloses it, "middle" is the window from a third to two
# thirds of its height and width (in whole degrees once the grid spans 6 degrees).
eval "$(awk -v n="$nodes" 'BEGIN {
    c = int(sqrt(n)); if (c * c < n) c++; r = int((n + c - 1) / c)
    lat = (r - 1) * 10 / 60; lon = (c - 1) * 10 / 60          # spans in minutes
    printf "whole_large=(9 %d %d 109)\n", 11 + int(lat / 60), 111 + int(lon / 60)
    split(sprintf("%d %d %d %d", lat / 3, 2 * lat / 3, lon / 3, 2 * lon / 3), m, " ")
    for (k = 1; k <= 4; k++) if (lat >= 360 && lon >= 360) m[k] = int(m[k] / 60) * 60
    printf "middle_large=(%d.%02d %d.%02d %d.%02d %d.%02d)\n",
        10 + int(m[1] / 60), m[1] % 60, 10 + int(m[2] / 60), m[2] % 60,
        110 + int(m[4] / 60), m[4] % 60, 110 + int(m[3] / 60), m[3] % 60
    # The same window for gdal_translate -projwin: west, north, east, south in degrees.
    printf "middle_projwin=(%.6f %.6f %.6f %.6f)\n", 110 + m[3] / 60, -(10 + m[1] / 60),
        110 + m[4] / 60, -(10 + m[2] / 60)
}')"
whole_nested=(26 37 157 149)
middle_nested=(28.18 29.12 154.12 151.18)

# --- timing -----------------------------------------------------------------------------
ns() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_runs LABEL CMD...: runs CMD $runs times; sets SECONDS_MEDIAN and PEAK_KB (largest).
time_runs() {
    local label=$1
    shift
    local times=() peak=0 start end kb
    for ((r = 0; r < runs; r++)); do
        rm -f out.* cp.out gdal.gsb
        start=$(ns)
        /usr/bin/time -f %M -o time.txt "$@" > /dev/null 2> run.err || {
            echo "bench.sh: $label failed:" >&2
            cat run.err >&2
            exit 1
        }
        end=$(ns)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')")
        kb=$(tail -1 time.txt)
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    SECONDS_MEDIAN=$(printf '%s\n' "${times[@]}" | median)
    PEAK_KB=$peak
}

# engine_runs ARGS...: median of the Extract seconds that tessel-enginecut reports.
engine_runs() {
    local r times=()
    for ((r = 0; r < runs; r++)); do
        rm -f out.*
        times+=("$("$enginecut" "$@")")
    done
    ENGINE_MEDIAN=$(printf '%s\n' "${times[@]}" | median)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
sizeof() { stat -c %s "$1"; }

printf '\nNTv2 Tessel benchmark: %s nodes, %s runs each, medians; %s cores (nproc)\n' \
    "$nodes" "$runs" "$(nproc)"
printf 'Input: large.gsb %s bytes, large.asc %s bytes\n\n' "$(sizeof large.gsb)" "$(sizeof large.asc)"
header='%-24s %10s %8s %8s %7s %8s %7s %8s %-26s\n'
printf "$header" case "out bytes" cli "cp(ref)" cli/cp engine eng/cp "cli peak" "target (cp ref)"
printf "$header" ---- --------- --- ------- ------ ------ ------ -------- ---------------
checksums=()
missed=()

# bench_case NAME IN OUTEXT REF TARGET LIMITS...: REF is "in" or "out", the file whose bytes
# cp copies; TARGET the largest ratio to cp that is aimed at, or "-".
bench_case() {
    local name=$1 in=$2 ext=$3 ref=$4 target=$5
    shift 5
    time_runs "$name" "$cli" extract "$in" "out.$ext" --limits "$@" --quiet
    local t=$SECONDS_MEDIAN peak=$PEAK_KB
    # Keep one output for the checksum and for cp of the output bytes.
    "$cli" extract "$in" "keep.$ext" --limits "$@" --quiet > /dev/null
    local outBytes
    outBytes=$(sizeof "keep.$ext")
    checksums+=("$(sha256sum "keep.$ext" | cut -c1-16)  $name")
    local refFile=$in
    [ "$ref" = out ] && refFile=keep.$ext
    time_runs "cp $name" cp "$refFile" cp.out
    local c=$SECONDS_MEDIAN r
    r=$(ratio "$t" "$c")
    engine_runs "$in" "out.$ext" "$@"
    local e=$ENGINE_MEDIAN
    local goal="-"
    if [ "$target" != "-" ]; then
        goal="<= ${target}x cp $ref"
        awk -v r="$r" -v g="$target" 'BEGIN { exit !(r > g) }' && { goal="$goal MISSED"; missed+=("$name"); }
    fi
    printf "$header" "$name" "$outBytes" "$t" "$c" "$r" "$e" "$(ratio "$e" "$c")" "$(mib "$peak")M" "$goal"
    rm -f "keep.$ext"
    eval "T_${name//[^a-zA-Z0-9]/_}=$t"
}

bench_case "bin>bin whole" large.gsb gsb in 1.5 "${whole_large[@]}"
bench_case "bin>bin middle" large.gsb gsb out 1.5 "${middle_large[@]}"
bench_case "bin>asc whole" large.gsb asc out 6 "${whole_large[@]}"
bench_case "bin>asc middle" large.gsb asc out 6 "${middle_large[@]}"
bench_case "asc>bin whole" large.asc gsb in 6 "${whole_large[@]}"
bench_case "asc>bin middle" large.asc gsb out - "${middle_large[@]}"
bench_case "asc>asc whole" large.asc asc out 8 "${whole_large[@]}"
bench_case "asc>asc middle" large.asc asc out 8 "${middle_large[@]}"
for pair in "gsb gsb" "gsb asc" "asc gsb" "asc asc"; do
    set -- $pair
    bench_case "nested $1>$2 whole" "nested.$1" "$2" out - "${whole_nested[@]}"
    bench_case "nested $1>$2 middle" "nested.$1" "$2" out - "${middle_nested[@]}"
done

# GDAL's own NTv2 writer on the same grid (binary only).
printf '\n%-24s %10s %8s %9s %9s\n' "gdal_translate -of NTv2" "" seconds "peak" "÷ tessel"
time_runs "gdal whole" gdal_translate -q -of NTv2 large.gsb gdal.gsb
g=$SECONDS_MEDIAN
r=$(ratio "$g" "$T_bin_bin_whole")
goal="tessel >= 5x faster"
awk -v r="$r" 'BEGIN { exit !(r < 5) }' && { goal="$goal MISSED"; missed+=("gdal ratio"); }
printf '%-24s %10s %8s %9s %9s  %s\n' "whole grid" "" "$g" "$(mib "$PEAK_KB")M" "$r" "$goal"
time_runs "gdal middle" gdal_translate -q -of NTv2 -projwin "${middle_projwin[@]}" large.gsb gdal.gsb
g=$SECONDS_MEDIAN
printf '%-24s %10s %8s %9s %9s\n' "middle window" "" "$g" "$(mib "$PEAK_KB")M" \
    "$(ratio "$g" "$T_bin_bin_middle")"

printf '\nOutput checksums (sha256, first 16 hex digits):\n'
printf '  %s\n' "${checksums[@]}"
printf '  %s  all outputs\n' "$(printf '%s\n' "${checksums[@]}" | sha256sum | cut -c1-16)"

if [ "$big" -eq 1 ]; then
    # 52 million nodes: 0.83 GB binary in, 2.18 GB ASCII out, past every 32-bit offset.
    printf '\nLarge output: ASCII past 2 GiB\n'
    [ -f huge.gsb ] || "$makegrid" large huge.gsb --nodes 52000000
    rm -f huge.asc
    start=$(ns)
    # On a pseudo-terminal so that tessel-cli draws its progress bar.
    script -qec "/usr/bin/time -f %M -o time.txt '$cli' extract huge.gsb huge.asc --limits 9 35 135 105" \
        progress.txt > /dev/null
    end=$(ns)
    last=$(tr '\r' '\n' < progress.txt | grep -aE '[0-9]+ ?%' | tail -1 || true)
    printf '  %s bytes in %.1f s, peak %sM; last progress line: %s\n' "$(sizeof huge.asc)" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e9 }')" \
        "$(mib "$(tail -1 time.txt)")" "$last"
    printf '  end line: %s' "$(tail -c 20 huge.asc | tr -d '\r')"
    # 22 header lines, one per node, the end line.
    expected=$(awk -v n=52000000 'BEGIN { c = int(sqrt(n)); if (c * c < n) c++; r = int((n + c - 1) / c); print 11 + 11 + r * c + 1 }')
    printf '\n  lines: %s (expected %s)\n' "$(wc -l < huge.asc)" "$expected"
    rm -f huge.asc
fi

if [ ${#missed[@]} -gt 0 ]; then
    printf '\nTargets missed: %s\n' "${missed[*]}"
fi
