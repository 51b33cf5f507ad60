#!/usr/bin/env bash
# On a terminal tessel-cli draws its progress bar on stderr, redrawn in place and cleared at
# the end; --quiet (or -q) draws none. script(1) gives the run a pseudo-terminal.
# Usage: progress_on_terminal.sh TESSEL_CLI WORK_DIR TESSEL_MAKEGRID
set -euo pipefail
cli=$1 work=$2 makegrid=$3
command -v script > /dev/null || { echo "script (bsdutils) is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

# The copy may finish before the first 100 ms poll, so the bar may be drawn full at once.
"$makegrid" large "$work/large.gsb" --nodes 2000000
limits="--limits 10 20 130 110"

script -qec "$cli extract $work/large.gsb $work/out.gsb $limits" /dev/null > "$work/shown" < /dev/null
script -qec "$cli extract $work/large.gsb $work/quiet.gsb $limits --quiet" /dev/null \
    > "$work/quiet" < /dev/null
script -qec "$cli extract $work/large.gsb $work/q.gsb $limits -q" /dev/null > "$work/q" < /dev/null

fail=0
if ! grep -q $'\rExtracting LARGE   \.\.\. \[[# ]*\] *[0-9]*%' "$work/shown"; then
    echo "FAIL: no progress bar on the terminal"
    fail=1
fi
# The bar's line is blanked before the outcome is printed.
if ! grep -q $'\r *\rThe new grid file was successfully extracted\.' "$work/shown"; then
    echo "FAIL: the outcome does not start on a cleared line"
    fail=1
fi
if grep -q 'Extracting' "$work/quiet"; then
    echo "FAIL: --quiet still drew the bar"
    fail=1
fi
# Nothing but errors: not even the success line, and the grid is written all the same.
if [ -s "$work/quiet" ] || ! [ -s "$work/quiet.gsb" ]; then
    echo "FAIL: --quiet printed more than errors, or wrote no grid"
    fail=1
fi
if grep -q 'Extracting' "$work/q" || ! cmp -s "$work/q.gsb" "$work/quiet.gsb"; then
    echo "FAIL: -q is not --quiet"
    fail=1
fi
if [ $fail -ne 0 ]; then
    cat -A "$work/shown" | head -c 2000
    exit 1
fi
echo "progress bar on terminals only"
