#!/usr/bin/env bash
# PROJ shifts points through a .tif written by tessel-cli exactly as through the .gsb it came
# from: for each grid given, for a window cut of it and for the whole grid, at 2,000 random
# points spread over every sub-grid (so the finest children are hit too), cct's text is the
# same to ten decimals; and the .tif converts back to the original .gsb byte for byte. The
# dry-run's size of each .tif is at least the file's.
# Usage: proj_reads_gtg.sh TESSEL_CLI WORK_DIR GRID...
set -euo pipefail
cli=$1 work=$2
shift 2
command -v cct > /dev/null || { echo "cct (proj-bin) is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cd "$work"
fail=0

# Random points inside every sub-grid of a grid, 2,000 in all (at least 100 per sub-grid):
# lon lat per line, from the signed degrees of info --json.
points_of() { # grid seed
    "$cli" info "$1" --json | grep '"degrees"' |
        sed -E 's/.*"N_LAT": ([-0-9.e]+), "S_LAT": ([-0-9.e]+), "E_LONG": ([-0-9.e]+), "W_LONG": ([-0-9.e]+).*/\1 \2 \3 \4/' |
        awk -v seed="$2" '{ n[NR] = $1; s[NR] = $2; e[NR] = $3; w[NR] = $4 }
            END { srand(seed); per = int(2000 / NR) + 1; if (per < 100) per = 100
                  for (i = 1; i <= NR; i++) for (k = 0; k < per; k++)
                      printf "%.9f %.9f\n", w[i] + rand() * (e[i] - w[i]), s[i] + rand() * (n[i] - s[i]) }'
}

compare() { # what gsb tif points
    local want got
    want=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/$2" < "$4" 2>&1)
    got=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/$3" < "$4" 2>&1)
    local total shifted
    total=$(wc -l < "$4")
    shifted=$(grep -vc 'ERROR\|null' <<< "$want" || true)
    if [ "$want" != "$got" ]; then
        echo "FAIL: $1: PROJ shifts differently through $3 than through $2"
        diff <(echo "$want") <(echo "$got") | head -5 || true
        fail=1
    elif [ "$total" -lt 2000 ] || [ "$shifted" -lt $((total * 9 / 10)) ]; then
        echo "FAIL: $1: only $shifted of $total points were shifted"
        fail=1
    fi
}

seed=1
for grid in "$@"; do
    name=$(basename "$grid" .gsb)
    cp "$grid" "$name.gsb"
    "$cli" convert "$name.gsb" "$name.tif" -q > /dev/null
    points_of "$name.gsb" $((seed++)) > "$name.points"
    compare "$name" "$name.gsb" "$name.tif" "$name.points"
    # And back: the original bytes, datum keywords and END value included.
    "$cli" convert "$name.tif" "$name-back.gsb" -q > /dev/null
    if ! cmp -s "$name.gsb" "$name-back.gsb"; then
        echo "FAIL: $name: gsb -> tif -> gsb does not give the original bytes"
        fail=1
    fi

    # A window of the grid's middle (a quarter of its first sub-grid each way), cut into
    # both encodings.
    read -r n s e w < <("$cli" info "$name.gsb" --json | grep -m1 '"degrees"' |
        sed -E 's/.*"N_LAT": ([-0-9.e]+), "S_LAT": ([-0-9.e]+), "E_LONG": ([-0-9.e]+), "W_LONG": ([-0-9.e]+).*/\1 \2 \3 \4/')
    bbox=$(awk -v n="$n" -v s="$s" -v e="$e" -v w="$w" 'BEGIN {
        dy = (n - s) / 4; dx = (e - w) / 4
        printf "%.6f,%.6f,%.6f,%.6f", w + dx, s + dy, e - dx, n - dy }')
    "$cli" extract "$name.gsb" "$name-cut.gsb" --bbox="$bbox" -q > /dev/null
    "$cli" extract "$name.gsb" "$name-cut.tif" --bbox="$bbox" -q > /dev/null
    points_of "$name-cut.gsb" $((seed++)) > "$name-cut.points"
    compare "$name (cut $bbox)" "$name-cut.gsb" "$name-cut.tif" "$name-cut.points"

    # The dry-run's size of a .tif is a bound the written file keeps to, accuracies or none.
    for accuracy in "" --no-accuracy; do
        plan=$("$cli" extract "$name.gsb" "$name-plan.tif" --bbox=-180,-90,180,90 $accuracy --dry-run | tail -n 1)
        bound=$(sed -nE 's/.*, at most ([0-9]+) bytes as a GeoTIFF file.*/\1/p' <<< "$plan")
        "$cli" extract "$name.gsb" "$name-plan.tif" --bbox=-180,-90,180,90 $accuracy -q > /dev/null
        size=$(stat -c %s "$name-plan.tif")
        if [ -z "$bound" ] || [ "$size" -gt "$bound" ]; then
            echo "FAIL: $name $accuracy: the dry-run said \"$plan\", the file has $size bytes"
            fail=1
        fi
        rm -f "$name-plan.tif"
    done
done

[ $fail -eq 0 ] && echo "PROJ shifts through the .tif grids as through the .gsb grids"
exit $fail
