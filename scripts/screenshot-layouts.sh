#!/usr/bin/env bash
# The dialog and its preview on the screens users have, under a window manager (openbox) on a
# virtual X server: 1024x600, 1280x1024, 1920x1080, and 1920x1080, 1280x1024 and 1024x600 with
# QT_SCALE_FACTOR=2. On each the sample grid is open, limits are typed and the preview opened (Alt+V); the picture of
# the whole screen goes to build/screenshots/layout-SIZE[-scale2].png (with --docs also to
# docs/). Each run also checks what a user would see: both windows' frames on the screen and
# apart, or the preview docked inside the dialog's window.
#   scripts/screenshot-layouts.sh [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
docs=""
[ "${1:-}" = --docs ] && docs=yes
pictures=build/screenshots
mkdir -p "$pictures"
bash scripts/build.sh tessel
source scripts/sample-settings.sh
use_sample_grid
export XDG_DATA_HOME=$PWD/build/screenshot-data

for layout in 1024x600:1 1280x1024:1 1920x1080:1 1920x1080:2 1280x1024:2 1024x600:2; do
    size=${layout%:*}
    scale=${layout#*:}
    name=layout-$size
    [ "$scale" = 1 ] || name=$name-scale$scale
    out=$pictures/$name.png
    # A fresh user's settings: no layout kept from an earlier run.
    export XDG_CONFIG_HOME=$PWD/build/screenshot-config-$name
    rm -rf "$XDG_CONFIG_HOME"
    QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
        set -u
        source scripts/x-session.sh
        start_window_manager
        start_dialog screenshot-layouts.sh
        sleep 1
        # From the sub-grid combo: Tab to the new name, past Save As, the limits mode and
        # the adopt combo to the four limits, which the preview then follows.
        xdotool key Tab
        xdotool type --delay 5 "$XDG_DATA_HOME/layout.gsb"
        xdotool key Tab Tab Tab Tab
        for text in 31 33.3 151 153.3; do # in tab order: N, S, W, E
            xdotool type --delay 5 "$text"
            xdotool key Tab
        done
        xdotool key alt+v
        sleep 2
        import -window root "$1"
        read -r sw sh <<< "$(xwininfo -root | awk "/Width/ {w=\$2} /Height/ {h=\$2} END {print w, h}")"
        read -r x0 y0 x1 y1 <<< "$(frame "$id")"
        echo "$2: dialog $x0,$y0 to $x1,$y1 on ${sw}x${sh}"
        status=0
        [ "$x0" -ge 0 ] && [ "$y0" -ge 0 ] && [ "$x1" -le "$sw" ] && [ "$y1" -le "$sh" ] ||
            { echo "$2: the dialog leaves the screen" >&2; status=1; }
        preview=$(xwininfo -name "NTv2 Tessel - Preview" 2>/dev/null | awk "/Window id:/ {print \$4}") || true
        if [ -n "$preview" ] && xwininfo -id "$preview" | grep -q "IsViewable"; then
            read -r p0 q0 p1 q1 <<< "$(frame "$preview")"
            echo "$2: preview $p0,$q0 to $p1,$q1"
            [ "$p0" -ge 0 ] && [ "$q0" -ge 0 ] && [ "$p1" -le "$sw" ] && [ "$q1" -le "$sh" ] ||
                { echo "$2: the preview leaves the screen" >&2; status=1; }
            [ "$p1" -le "$x0" ] || [ "$p0" -ge "$x1" ] || [ "$q1" -le "$y0" ] || [ "$q0" -ge "$y1" ] ||
                { echo "$2: the preview covers the dialog" >&2; status=1; }
        else
            echo "$2: preview docked in the dialog'"'"'s window"
        fi
        kill $pid $wm
        exit $status
    ' layout "$out" "$name"
    echo "screenshot-layouts.sh: wrote $out"
    if [ -n "$docs" ]; then
        cp "$out" docs/
        echo "screenshot-layouts.sh: copied it to docs/$(basename "$out")"
    fi
done
