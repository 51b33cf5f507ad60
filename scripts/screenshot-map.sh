#!/usr/bin/env bash
# Pictures of the map for the README and docs/: on the sample grid, a rectangle dragged on the
# map with the pointer (the new limits follow it, snapped) and the pointer left over a
# sub-grid, so the status line under the map shows the values there; on a 1920x1080 screen
# (the map beside the dialog: map-1920x1080.png), a 1024x600 one (the dialog moved aside for
# it: map-1024x600.png) and a 1280x1024 one (a narrow map, its status broken into more lines:
# map-1280x1024.png), into build/screenshots/; with --docs also copied into docs/.
#   scripts/screenshot-map.sh [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
docs=""
[ "${1:-}" = --docs ] && docs=yes
pictures=build/screenshots
bash scripts/build.sh tessel tessel-makegrid
[ -f samples/sample.gsb ] || ./build/tessel-makegrid nested samples/sample.gsb

# shot WIDTH HEIGHT OUT: the fractions of the map's window where the drag starts and ends and
# where the pointer rests come from the window's geometry, beside or docked.
shot() {
    local width=$1 height=$2 out=$3
    local settings=$PWD/build/map-settings
    mkdir -p "$settings/Trevanic" "$(dirname "$out")"
    rm -rf build/map-data
    printf '[3.0/Application/FileLocations]\nDistortionGrid=%s\n' "$PWD/samples/sample.gsb" \
        > "$settings/Trevanic/Zelt 3.0.conf"
    XDG_CONFIG_DIRS=$settings XDG_DATA_HOME=$PWD/build/map-data \
    xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
        source scripts/x-session.sh
        start_window_manager
        start_dialog screenshot-map.sh
        sleep 1
        xdotool key Tab
        xdotool type --delay 5 "$PWD/build/map-data/new.gsb"
        xdotool key Tab
        xdotool key alt+v
        sleep 2
        # The map: in the preview window beside the dialog, or in the dialog window docked.
        map=$(xwininfo -name "NTv2 Tessel - Preview" 2>/dev/null | awk "/Window id:/ {print \$4}") || true
        if [ -n "$map" ] && xwininfo -id "$map" | grep -q "IsViewable"; then
            eval "$(xdotool getwindowgeometry --shell "$map")"
            left=$((X + 100)); top=$((Y + 70)); right=$((X + WIDTH - 20)); bottom=$((Y + HEIGHT - 250))
        else
            eval "$(xdotool getwindowgeometry --shell "$id")"
            left=$((X + WIDTH / 2 + 110)); top=$((Y + 70)); right=$((X + WIDTH - 20)); bottom=$((Y + HEIGHT - 240))
        fi
        spanx=$((right - left)); spany=$((bottom - top))
        xdotool mousemove $((left + spanx * 30 / 100)) $((top + spany * 22 / 100)) mousedown 1
        xdotool mousemove $((left + spanx * 45 / 100)) $((top + spany * 45 / 100))
        sleep 0.3
        xdotool mousemove $((left + spanx * 62 / 100)) $((top + spany * 70 / 100)) mouseup 1
        sleep 0.5
        xdotool mousemove $((left + spanx * 52 / 100)) $((top + spany * 58 / 100))
        sleep 1
        import -window root "$1"
        kill $pid $wm
    ' shot "$out"
    echo "screenshot-map.sh: wrote $out"
    if [ -n "$docs" ]; then
        cp "$out" docs/
        echo "screenshot-map.sh: copied it to docs/$(basename "$out")"
    fi
}

shot 1920 1080 "$pictures/map-1920x1080.png"
shot 1024 600 "$pictures/map-1024x600.png"
shot 1280 1024 "$pictures/map-1280x1024.png"
