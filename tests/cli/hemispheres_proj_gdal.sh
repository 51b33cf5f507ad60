#!/usr/bin/env bash
# Grids north of the equator, across Greenwich and wholly west of it (PROJ's proj-data), cut
# with --bbox and with hemisphere letters: both spellings give the same bytes, PROJ shifts
# every point inside each window exactly as with the whole grid, and GDAL reads the cut with
# the window's corners. A big-endian copy of New Zealand's grid reads and cuts as the original.
# Usage: hemispheres_proj_gdal.sh TESSEL_CLI WORK_DIR TESSEL_MAKEGRID PROJ_DATA_DIR
# Exits 77 (skipped) when cct, gdalinfo or the grids are missing.
set -euo pipefail
cli=$1 work=$2 makegrid=$3 data=$4
for tool in cct gdalinfo awk; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
for grid in BETA2007.gsb CHENYX06.gsb ntf_r93.gsb nzgd2kgrid0005.gsb; do
    [ -f "$data/$grid" ] || { echo "SKIP: $data/$grid is missing (proj-data)"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work"
cd "$work"
fail=0
failed() {
    echo "FAIL: $*"
    fail=1
}

# Points inside a window (decimal degrees, east and north positive): a lattice that falls on
# nodes and between them, and the corners pulled in by a hair.
points() { # west south east north
    awk -v w="$1" -v s="$2" -v e="$3" -v n="$4" 'BEGIN {
        for (i = 0; i <= 6; i++)
            for (j = 0; j <= 6; j++)
                printf "%.9f %.9f\n", w + (e - w) * (i + 0.37 * (j % 2)) / 6.4,
                                      s + (n - s) * (j + 0.29 * (i % 2)) / 6.4
        printf "%.9f %.9f\n%.9f %.9f\n", w + 1e-6, s + 1e-6, e - 1e-6, n - 1e-6
    }'
}

shifts() { # grid, points file
    cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$1" < "$2" 2>&1
}

# cut NAME GRID WEST SOUTH EAST NORTH "LETTER LIMITS" "CORNERS": the window in both spellings,
# the shifts, the corners.
cut() {
    local name=$1 grid=$data/$2 w=$3 s=$4 e=$5 n=$6 letters=$7 corners=$8
    read -r -a limits <<< "$letters"
    "$cli" extract "$grid" "$name-bbox.gsb" --quiet "--bbox=$w,$s,$e,$n" > /dev/null ||
        { failed "$name: --bbox $w,$s,$e,$n refused"; return; }
    "$cli" extract "$grid" "$name-letters.gsb" --quiet --limits "${limits[@]}" > /dev/null ||
        { failed "$name: --limits ${limits[*]} refused"; return; }
    cmp -s "$name-bbox.gsb" "$name-letters.gsb" ||
        failed "$name: --bbox and --limits ${limits[*]} cut differently"
    # Through ASCII and back: the same shifts to cct's ten decimals.
    "$cli" extract "$grid" "$name.asc" --quiet "--bbox=$w,$s,$e,$n" > /dev/null
    "$cli" extract "$name.asc" "$name-roundtrip.gsb" --quiet "--bbox=$w,$s,$e,$n" > /dev/null

    points "$w" "$s" "$e" "$n" > "$name.points"
    local want
    want=$(shifts "$grid" "$name.points")
    if grep -q -i 'error\|outside' <<< "$want"; then
        failed "$name: the original grid does not shift every test point"
    fi
    for cutGrid in "$name-bbox.gsb" "$name-roundtrip.gsb"; do
        if [ "$want" != "$(shifts "$work/$cutGrid" "$name.points")" ]; then
            failed "$name: $cutGrid shifts differently from $(basename "$grid")"
            diff <(echo "$want") <(shifts "$work/$cutGrid" "$name.points") | head -5 || true
        fi
    done

    local info
    info=$(gdalinfo "$name-bbox.gsb" 2>&1) || { failed "$name: gdalinfo cannot read the cut"; return; }
    while IFS= read -r corner; do
        [ -z "$corner" ] && continue
        grep -qF "$corner" <<< "$info" || failed "$name: gdalinfo has no '$corner'"
    done <<< "$corners"
}

# Germany, north and east: 48N..50N, 6E..8.5E (8 30' E).
cut beta BETA2007.gsb 6 48 8.5 50 "50N 48N 8.3E 6E" \
"Upper Left  (   5.9166667,  50.0500000)
Lower Right (   8.5833333,  47.9500000)"
# Switzerland: 46.5N..47.2N, 7.2E..8.6E on a 30\" lattice.
cut chenyx CHENYX06.gsb 7.2 46.5 8.6 47.2 "47.12N 46.3N 8.36E 7.12E" \
"Upper Left  (   7.1958333,  47.2041667)
Lower Right (   8.6041667,  46.4958333)"
# France across Greenwich: 1 03' W to 2 57' E, snapped outward to 1.1 W and 3 E.
cut ntf_greenwich ntf_r93.gsb -1.05 45 2.95 46 "46N 45N 2.57E 1.03W" \
"Upper Left  (  -1.1500000,  46.0500000)
Lower Right (   3.0500000,  44.9500000)"
# France wholly west of Greenwich: 4 W to 1 W.
cut ntf_west ntf_r93.gsb -4 44 -1 46 "46N 44N 1W 4W" \
"Upper Left  (  -4.0500000,  46.0500000)
Lower Right (  -0.9500000,  43.9500000)"

# A point outside a cut window is refused by PROJ, not shifted.
outside=$(printf '5.0 45.5\n' | cct -z 0 -t 0 +proj=hgridshift +grids="$work/ntf_west-bbox.gsb" 2>&1)
grep -q 'outside grid' <<< "$outside" || failed "a point outside the west window was shifted: $outside"

# Big-endian New Zealand: the same info (but its name and byte order) and the same cuts.
nz=$data/nzgd2kgrid0005.gsb
"$makegrid" big-endian "$nz" nz-big.gsb
"$cli" info nz-big.gsb | grep -q '^Byte order: big-endian$' || failed "info does not say big-endian"
if [ "$("$cli" info "$nz" | sed '1d;/^Byte order:/d')" != \
     "$("$cli" info nz-big.gsb | sed '1d;/^Byte order:/d')" ]; then
    failed "the big-endian copy shows another header"
fi
for type in gsb asc; do
    "$cli" extract "$nz" "nz-little.$type" --quiet --limits 40 42 176 174 > /dev/null
    "$cli" extract nz-big.gsb "nz-from-big.$type" --quiet --limits 40 42 176 174 > /dev/null
    cmp -s "nz-little.$type" "nz-from-big.$type" || failed "the big-endian copy cuts differently ($type)"
done
# Written big-endian on request: PROJ and GDAL read it as the little-endian cut.
"$cli" extract "$nz" nz-cut-big.gsb --quiet --limits 40 42 176 174 --byte-order big > /dev/null
points 174 -42 176 -40 > nz.points
[ "$(shifts "$work/nz-little.gsb" nz.points)" = "$(shifts "$work/nz-cut-big.gsb" nz.points)" ] ||
    failed "PROJ shifts the big-endian cut differently"
[ "$(gdalinfo nz-little.gsb | grep -A4 '^Corner')" = "$(gdalinfo nz-cut-big.gsb | grep -A4 '^Corner')" ] ||
    failed "GDAL places the big-endian cut elsewhere"

# A MINUTES grid, which PROJ refuses, cut with --seconds: PROJ reads it and shifts as with the
# same grid made in SECONDS.
"$makegrid" nested minutes.gsb --gs-type MINUTES
"$makegrid" nested seconds.gsb
"$cli" info minutes.gsb | grep -q '^Note: .*PROJ reads only GS_TYPE SECONDS' ||
    failed "info does not say that PROJ will not read MINUTES"
"$cli" info seconds.gsb | grep -q '^Note:' && failed "info notes a SECONDS grid"
"$cli" extract minutes.gsb minutes-cut.gsb --quiet --limits 28 35 155 151 --seconds > /dev/null
"$cli" extract seconds.gsb seconds-cut.gsb --quiet --limits 28 35 155 151 > /dev/null
points 151 -35 155 -28 > nested.points
[ "$(shifts "$work/minutes-cut.gsb" nested.points)" = "$(shifts "$work/seconds-cut.gsb" nested.points)" ] ||
    failed "the --seconds cut of a MINUTES grid shifts differently"
if grep -q -i 'error' <<< "$(shifts "$work/minutes-cut.gsb" nested.points)"; then
    failed "PROJ does not read the --seconds cut"
fi

[ $fail -eq 0 ] && echo "PROJ and GDAL agree on every hemisphere and byte order"
exit $fail
