#!/usr/bin/env bash
# gdalinfo opens every binary grid tessel-cli writes and lists its sub-grids with the corners
# that were asked for.
# Usage: gdal_reads.sh TESSEL_CLI WORK_DIR GRID TESSEL_MAKEGRID
set -euo pipefail
cli=$1 work=$2 grid=$3 makegrid=$4
command -v gdalinfo > /dev/null || { echo "gdalinfo (gdal-bin) is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

fail=0
# gdalinfo's corners lie half a node interval (here 0.05 degrees) outside the outer nodes.
check() { # file, corner texts...
    local file=$1
    shift
    local info
    if ! info=$(gdalinfo "$file" 2>&1); then
        echo "FAIL: gdalinfo cannot open $file"
        echo "$info"
        fail=1
        return
    fi
    for want in "$@"; do
        if ! grep -qF -- "$want" <<< "$info"; then
            echo "FAIL: $file: no '$want' in"
            echo "$info"
            fail=1
        fi
    done
}

"$cli" extract "$grid" "$work/window.gsb" --quiet --limits 40 42 176 174
check "$work/window.gsb" "Driver: NTv2/NTv2 Datum Grid Shift" "Size is 21, 21" \
    "Upper Left  ( 173.9500000, -39.9500000)" "Lower Right ( 176.0500000, -42.0500000)" \
    "SUB_NAME=NZNAT" "PARENT=NONE" "SYSTEM_F=NZGD49"

# The whole grid, taken through the ASCII form and back.
"$cli" extract "$grid" "$work/whole.asc" --quiet --limits 34 48 180 166
"$cli" extract "$work/whole.asc" "$work/whole.gsb" --quiet --limits 34 48 180 166
check "$work/whole.gsb" "Size is 141, 141" \
    "Upper Left  ( 165.9500000, -33.9500000)" "Lower Right ( 180.0500000, -48.0500000)"

# A location and radius: the square around 45 S 170 E, 20 km, snapped outward.
"$cli" extract "$grid" "$work/location" --quiet --location 45 170 20000
check "$work/location.gsb" "Size is 7, 5" \
    "Upper Left  ( 169.6500000, -44.7500000)" "Lower Right ( 170.3500000, -45.2500000)"

# A tree of sub-grids: the nested fixture, from either encoding, cut to 28 S .. 33 40' S and
# 151 E .. 155 E, which snaps to the 30' lattice of its top-level sub-grids (34 S). MID01 and
# FINE01 lie inside and stay whole; TOP01 and TOP02 are clipped.
"$makegrid" nested "$work/nested.gsb"
"$makegrid" nested "$work/nested.asc"
for from in gsb asc; do
    out="$work/tree-$from.gsb"
    "$cli" extract "$work/nested.$from" "$out" --quiet --limits 28 33.4 155 151
    check "$out" "SUBDATASET_0_DESC=TOP01" "SUBDATASET_1_DESC=MID01" "SUBDATASET_2_DESC=FINE01" \
        "SUBDATASET_3_DESC=TOP02"
    check "NTv2:0:$out" "SUB_NAME=TOP01" "PARENT=NONE" "Size is 9, 9" \
        "Upper Left  ( 150.7500000, -29.7500000)" "Lower Right ( 155.2500000, -34.2500000)"
    check "NTv2:1:$out" "SUB_NAME=MID01" "PARENT=TOP01" "Size is 13, 13" \
        "Upper Left  ( 151.9166667, -31.9166667)" "Lower Right ( 154.0833333, -34.0833333)"
    check "NTv2:2:$out" "SUB_NAME=FINE01" "PARENT=MID01" "Size is 13, 13" \
        "Upper Left  ( 152.4583333, -32.4583333)" "Lower Right ( 153.5416667, -33.5416667)"
    check "NTv2:3:$out" "SUB_NAME=TOP02" "PARENT=NONE" "Size is 9, 5" \
        "Upper Left  ( 150.7500000, -27.7500000)" "Lower Right ( 155.2500000, -30.2500000)"
done
# GDAL's own view of the node values agrees between the two roads.
for i in 0 1 2 3; do
    a=$(gdalinfo -checksum "NTv2:$i:$work/tree-gsb.gsb" | grep Checksum)
    b=$(gdalinfo -checksum "NTv2:$i:$work/tree-asc.gsb" | grep Checksum)
    if [ -z "$a" ] || [ "$a" != "$b" ]; then
        echo "FAIL: sub-grid $i differs between the binary and the ASCII input"
        fail=1
    fi
done

[ $fail -eq 0 ] && echo "gdalinfo reads every grid"
exit $fail
