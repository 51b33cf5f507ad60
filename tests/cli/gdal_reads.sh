#!/usr/bin/env bash
# gdalinfo opens every binary grid tessel-cli writes and lists its sub-grids with the corners
# that were asked for.
# Usage: gdal_reads.sh TESSEL_CLI WORK_DIR GRID
set -euo pipefail
cli=$1 work=$2 grid=$3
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

[ $fail -eq 0 ] && echo "gdalinfo reads every grid"
exit $fail
