#!/usr/bin/env bash
# Runs installed programs as a user would, from wherever they were installed or unpacked:
# tessel-cli answers --version and --help and extracts; the dialog (when there is one) starts
# on a virtual X server with a grid open, extracts the same area as tessel-cli, byte for byte,
# and finds its help page.
#   scripts/check-installed-programs.sh BINDIR SCRATCH_DIR ON|OFF
set -euo pipefail
bin=$1
scratch=$2
dialog=${3:-ON}
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-installed-programs: $*" >&2; exit 1; }
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
cli=$bin/tessel-cli

version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Read whole before grep: grep -q leaves at its first match and the help's later writes would
# end the program with SIGPIPE, which pipefail takes for a failure.
grep -q 'tessel-cli extract' <<< "$("$cli" --help)" || fail "tessel-cli --help does not show the usage"
"$cli" --version | grep -q "$version" || fail "tessel-cli --version does not name $version"

# The grid comes along as data; nothing else of the source tree is used.
cp "$root/samples/sample.gsb" "$scratch/grid.gsb"
grep -q '^MID01' <<< "$("$cli" info "$scratch/grid.gsb")" || fail "tessel-cli info does not list MID01"
"$cli" extract "$scratch/grid.gsb" "$scratch/cli.asc" --limits 32 34 154 152 \
    --log "$scratch/cli.log" --quiet > /dev/null
grep -q 'File type:  ASCII' <<< "$("$cli" info "$scratch/cli.asc")" || fail "the extraction does not read back"

if [ "$dialog" != ON ]; then
    echo "check-installed-programs: tessel-cli works from $bin"
    exit 0
fi

# Neither --version nor --help needs a display or opens a window.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/tessel" --version | grep -q "$version" \
    || fail "tessel --version does not name $version"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/tessel" --help | grep -qi 'usage' \
    || fail "tessel --help shows no usage"

# The grid is named on the command line; the machine's settings and the per-user folders are
# empty ones of the scratch tree. Files open through a stand-in xdg-open that notes them.
mkdir -p "$scratch/system" "$scratch/path"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$scratch" > "$scratch/path/xdg-open"
chmod +x "$scratch/path/xdg-open"

XDG_CONFIG_DIRS=$scratch/system XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config \
PATH=$scratch/path:$PATH xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -u
    "$1" "$2/grid.gsb" &
    pid=$!
    wait_for() { # window name
        for _ in $(seq 200); do
            id=$(xwininfo -name "$1" 2>/dev/null | awk "/Window id:/ {print \$4}") || true
            [ -n "$id" ] && return 0
            sleep 0.1
        done
        return 1
    }
    finish() { kill $pid 2>/dev/null; wait $pid 2>/dev/null; exit $1; }
    wait_for "NTv2 Tessel" || { echo "the dialog did not appear" >&2; finish 1; }
    dialog=$id
    sleep 1
    # As in screenshot.sh: the new name, limits adopted from MID01, Extract.
    xdotool key Tab
    xdotool type --delay 5 "$2/dialog.asc"
    xdotool key Tab Tab Tab Down Down Down Return
    # The outcome box is captioned as the dialog is: the window of that name that is not the dialog.
    box=
    for _ in $(seq 200); do
        box=$(xdotool search --onlyvisible --name "^NTv2 Tessel\$" 2>/dev/null | grep -vx "$((dialog))" | head -n 1) || true
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "no outcome box" >&2; finish 1; }
    sleep 0.5
    xdotool key Return
    sleep 0.5
    xdotool windowfocus --sync "$dialog" key alt+h
    for _ in $(seq 100); do grep -q index.html "$2/opened" 2>/dev/null && break; sleep 0.1; done
    finish 0
' check "$bin/tessel" "$scratch"

[ -f "$scratch/dialog.asc" ] || fail "the dialog wrote no grid"
cmp "$scratch/dialog.asc" "$scratch/cli.asc" || fail "the dialog and tessel-cli wrote different grids"
page=$(grep index.html "$scratch/opened" 2>/dev/null | head -1) || fail "Help opened nothing"
page=${page#file://}
expected_page=$(cd "$bin/.." && pwd)/share/tessel/help/index.html
[ "$page" = "$expected_page" ] || fail "Help opened $page, not $expected_page"
echo "check-installed-programs: tessel-cli and tessel work from $bin"
