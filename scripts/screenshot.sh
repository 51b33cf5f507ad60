#!/usr/bin/env bash
# Starts the dialog on a virtual X server with the sample grid open, runs one extraction as a
# user would (a new file name, limits adopted from MID01, Extract) and saves a picture of the
# dialog with the outcome box as docs/screenshot.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
bash scripts/build.sh
source scripts/sample-settings.sh
use_sample_grid
mkdir -p "$(dirname "$out")"

# The log of this run goes to the build tree, not to the user's own log.
export XDG_DATA_HOME=$PWD/build/screenshot-data
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    ./build/tessel &
    pid=$!
    for _ in $(seq 100); do
        id=$(xwininfo -name "NTv2 Tessel" 2>/dev/null | awk "/Window id:/ {print \$4}") || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "screenshot.sh: the dialog did not appear" >&2; kill $pid; exit 1; }
    sleep 1 # let it paint
    # From the sub-grid combo: Tab to the new name, Tab Tab to "Adopt Limits from:", two
    # entries down past the empty one to MID01, Enter presses the default button Extract.
    xdotool key Tab
    xdotool type --delay 5 "$XDG_DATA_HOME/extract.asc"
    xdotool key Tab Tab Down Down Down Return
    for _ in $(seq 100); do
        box=$(xwininfo -name "Tessel" 2>/dev/null | awk "/Window id:/ {print \$4}") || true
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "screenshot.sh: no outcome box" >&2; kill $pid; exit 1; }
    sleep 1
    # The rectangle of the dialog, with the box that lies over it.
    geometry=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width/ {w=\$2} /Height/ {h=\$2} END {print w \"x\" h \"+\" x \"+\" y}")
    import -window root -crop "$geometry" +repage "$1"
    kill $pid
' screenshot "$out"
echo "screenshot.sh: wrote $out"
