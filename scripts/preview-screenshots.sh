#!/usr/bin/env bash
# Pictures of the preview for the README: the dialog on the left with new limits typed, the
# preview window beside it, on the sample grid (preview-sample.png) and, when PROJ's grids
# are installed, on nzgd2kgrid0005.gsb (preview-nzgd2k.png), into build/screenshots/; with
# --docs also copied over the README's pictures in docs/.
#   scripts/preview-screenshots.sh [--docs]
set -euo pipefail
cd "$(dirname "$0")/.."
docs=""
[ "${1:-}" = --docs ] && docs=yes
pictures=build/screenshots
bash scripts/build.sh tessel tessel-makegrid
[ -f samples/sample.gsb ] || ./build/tessel-makegrid nested samples/sample.gsb

# shot GRID OUT N S W E: the texts typed into the new limits, in the dialog's tab order.
shot() {
    local grid=$1 out=$2
    local settings=$PWD/build/preview-settings
    mkdir -p "$settings/Trevanic" "$(dirname "$out")"
    printf '[3.0/Application/FileLocations]\nDistortionGrid=%s\n' "$grid" \
        > "$settings/Trevanic/Zelt 3.0.conf"
    # Fresh user settings each time: no preview size kept from an earlier picture.
    rm -rf "$PWD/build/preview-config"
    XDG_CONFIG_DIRS=$settings XDG_DATA_HOME=$PWD/build/preview-data \
    XDG_CONFIG_HOME=$PWD/build/preview-config \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
        source scripts/x-session.sh
        start_window_manager
        start_dialog preview-screenshots.sh
        xdotool windowmove "$id" 8 8
        sleep 1
        # From the sub-grid combo: Tab to the new name; Save As, the limits mode and the adopt
        # combo lie between it and the north limit.
        xdotool key Tab
        xdotool type --delay 5 "$PWD/build/preview-data/new.gsb"
        xdotool key Tab Tab Tab Tab
        for text in "$2" "$3" "$4" "$5"; do
            xdotool type --delay 5 "$text"
            xdotool key Tab
        done
        xdotool key alt+v
        sleep 2
        import -window root -crop 1600x760+0+0 +repage "$1"
        kill $pid $wm
    ' shot "$out" "$3" "$4" "$5" "$6"
    echo "preview-screenshots.sh: wrote $out"
    if [ -n "$docs" ]; then
        cp "$out" docs/
        echo "preview-screenshots.sh: copied it to docs/$(basename "$out")"
    fi
}

shot "$PWD/samples/sample.gsb" "$pictures/preview-sample.png" 28.3 33.2 151.3 155.2
nz=/usr/share/proj/nzgd2kgrid0005.gsb
if [ -f "$nz" ]; then
    shot "$nz" "$pictures/preview-nzgd2k.png" 40.3 42.1 173 175.45
fi
