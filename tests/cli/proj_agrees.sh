#!/usr/bin/env bash
# PROJ reads a window that tessel-cli cut from a real grid and shifts points inside it exactly
# as it does with the whole grid; a .gsb -> .asc -> .gsb round trip gives the same shifts.
# Usage: proj_agrees.sh TESSEL_CLI WORK_DIR GRID
set -euo pipefail
cli=$1 work=$2 grid=$3
command -v cct > /dev/null || { echo "cct (proj-bin) is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cd "$work"

# New Zealand: 40 07' 30" to 41 55' 15" S, 175 40' 12" to 173 15' 45" E, which snaps outward
# to the 0.1 degree nodes 40.1 to 42.0 S and 173.2 to 175.7 E.
limits=(--limits 40.0730 41.5515 175.4012 173.1545)
"$cli" extract "$grid" "$work/window.gsb" --quiet "${limits[@]}"
"$cli" extract "$grid" "$work/window.asc" --quiet "${limits[@]}"
"$cli" extract "$work/window.asc" "$work/roundtrip.gsb" --quiet "${limits[@]}"

# Points inside the window (longitude latitude), between nodes and on them, near its edges.
points='174.5 -41.0
175.2345 -41.5432
173.2001 -40.1001
175.6999 -41.9999
174.0 -41.3
173.987654 -40.876543'

shift_with() { # grid, extra cct options
    local g=$1
    shift
    printf '%s\n' "$points" | cct "$@" -z 0 -t 0 +proj=hgridshift +grids="$g"
}

fail=0
expect_same() { # what, options...
    local what=$1
    shift
    local want got
    want=$(shift_with "$grid" "$@")
    got=$(shift_with "$work/$what" "$@")
    if [ "$want" != "$got" ]; then
        echo "FAIL: $what shifts differently from $(basename "$grid") (cct $*)"
        diff <(echo "$want") <(echo "$got") || true
        fail=1
    fi
}

expect_same window.gsb
expect_same window.gsb -d 12
# Through the six decimals of the ASCII form, to cct's own ten decimals of a degree.
expect_same roundtrip.gsb

# The original shifts every point, so agreeing above means the new grid was used.
if [ "$(shift_with "$grid" | grep -c 'ERROR')" -ne 0 ]; then
    echo "FAIL: the original grid does not cover the test points"
    fail=1
fi
# A point outside the window lies outside the new grid: PROJ refuses it instead of shifting it.
outside=$(printf '176.5 -43.0\n' | cct -z 0 -t 0 +proj=hgridshift +grids="$work/window.gsb" 2>&1)
if ! grep -q 'outside grid' <<< "$outside"; then
    echo "FAIL: a point outside the window was shifted: $outside"
    fail=1
fi

[ $fail -eq 0 ] && echo "PROJ shifts agree"
exit $fail
