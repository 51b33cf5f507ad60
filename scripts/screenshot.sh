#!/usr/bin/env bash
# Starts the dialog on a virtual X server with the sample grid open, runs one extraction as a
# user would (a new file name, limits adopted from MID01, Extract) and saves a picture of the
# dialog with the outcome box as build/screenshots/screenshot.png (or the path given); with
# --docs also copies it over docs/screenshot.png, the README's picture. A small window
# manager (openbox) runs on the server, so the dialog and the box are framed windows as on a
# desktop.
#   scripts/screenshot.sh [--docs] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
docs=""
if [ "${1:-}" = --docs ]; then
    docs=yes
    shift
fi
out=${1:-build/screenshots/screenshot.png}
bash scripts/build.sh
source scripts/sample-settings.sh
use_sample_grid
mkdir -p "$(dirname "$out")"

# The log of this run goes to the build tree, not to the user's own log, and the dialog
# starts from fresh settings of its own (no recent files, no layout kept from the user's).
export XDG_DATA_HOME=$PWD/build/screenshot-data
export XDG_CONFIG_HOME=$PWD/build/screenshot-config
rm -rf "$XDG_CONFIG_HOME"
# A new file, so that no replace question comes before the outcome.
rm -f "$XDG_DATA_HOME/extract.asc"
xvfb-run -a -s "-screen 0 1024x768x24" bash ${TESSEL_SCREENSHOT_TRACE:+-x} -c '
    source scripts/x-session.sh
    start_window_manager
    start_dialog screenshot.sh
    sleep 1 # let it paint
    # From the sub-grid combo: Tab to the new name, past Save As and the limits mode to
    # "Adopt Limits from:", down past the empty entry to MID01, Enter presses Extract.
    xdotool key Tab
    xdotool type --delay 5 "$XDG_DATA_HOME/extract.asc"
    xdotool key Tab Tab Tab Down Down Down Return
    for _ in $(seq 100); do
        # The outcome box is captioned as the dialog is: the window of that name that is not the dialog.
        box=$(xdotool search --onlyvisible --name "^NTv2 Tessel\$" 2>/dev/null | grep -vx "$((id))" | head -n 1) || true
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { echo "screenshot.sh: no outcome box" >&2; kill $pid; exit 1; }
    sleep 1
    # The framed dialog, with the framed box over it: the rectangle that holds both.
    read -r x0 y0 x1 y1 <<< "$(frame "$id")"
    read -r bx0 by0 bx1 by1 <<< "$(frame "$box")"
    x0=$(( bx0 < x0 ? bx0 : x0 )); y0=$(( by0 < y0 ? by0 : y0 ))
    x1=$(( bx1 > x1 ? bx1 : x1 )); y1=$(( by1 > y1 ? by1 : y1 ))
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$1"
    kill $pid $wm
' screenshot "$out"
echo "screenshot.sh: wrote $out"
if [ -n "$docs" ]; then
    cp "$out" docs/screenshot.png
    echo "screenshot.sh: copied it to docs/screenshot.png"
fi
