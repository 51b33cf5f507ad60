#!/usr/bin/env bash
# tessel.exe under Wine on a virtual X screen with a window manager, driven as a user drives it.
# First, at 96 dpi: the default grid from the machine's registry (32-bit view), the same keys
# pressed in tessel.exe and in the Linux (Qt) dialog for three cuts (N/S/E/W limits, a location
# and radius, limits adopted from a sub-grid); the new grids and the logs must be the same
# bytes, and the grids tessel-cli's. tessel.exe's preview is opened and closed by the keyboard on
# the way; last a cut is drawn on its map with the mouse and extracted.
# Then, at 144 and 192 dpi on a larger screen: the dialog must grow with the DPI, its controls
# must be where the template puts them (a cut made by mouse clicks alone), and the preview must
# open beside it. Screenshots land in MINGW_BUILD/screenshots/.
#   scripts/check-win32-dialog.sh [MINGW_BUILD [LINUX_BUILD]]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TESSEL_IN_X:-}" ]; then
    screen=1024x600
    [ -n "${TESSEL_DPI_PASS:-}" ] && screen=1920x1080
    exec env TESSEL_IN_X=1 xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$@"
fi
mingw=${1:-build-mingw}
linux=${2:-build}
fail() { echo "check-win32-dialog: $*" >&2; exit 1; }
source scripts/x-session.sh
start_window_manager
export PATH=/usr/lib/wine:$PATH WINEDEBUG=-all
out=$PWD/$mingw/dialog-extractions
shots=$PWD/$mingw/screenshots
mkdir -p "$shots"
winpath() { echo "Z:$1" | tr / '\\'; }

# A prefix of its own at the given DPI (Wine's LogPixels), the default grid in its registry.
use_prefix() { # folder dpi
    export WINEPREFIX=$1
    wine64 wineboot -i > /dev/null 2>&1 || true
    wineserver -w
    wine64 reg add 'HKLM\SOFTWARE\Trevanic\Zelt 3.0\3.0\Application\FileLocations' /v DistortionGrid \
        /t REG_SZ /d "$(winpath "$PWD/samples/sample.gsb")" /f /reg:32 > /dev/null 2>&1
    # tessel.exe's own settings (recent files, the preview left open) start afresh.
    wine64 reg delete 'HKCU\Software\NTv2 Tessel' /f > /dev/null 2>&1 || true
    wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f > /dev/null 2>&1
    wine64 reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$2" /f > /dev/null 2>&1
    wineserver -w
}

window_of() { # caption -> id of the window, waiting up to a minute (Wine starts slowly on a busy machine)
    local w=
    for _ in $(seq 600); do
        w=$(xwininfo -name "$1" 2>/dev/null | awk '/Window id:/ {print $4}') || true
        [ -n "$w" ] && break
        sleep 0.1
    done
    echo "$w"
}
geometry() { # id -> X Y W H
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
# The framed windows given, cut out of the screen.
shoot() { # file id...
    local file=$1 x0=100000 y0=100000 x1=0 y1=0 x y w h
    shift
    for w in "$@"; do
        read -r x y w h < <(geometry "$w")
        y=$((y - 24)) # the window manager's title bar
        ((x < x0)) && x0=$x; ((y < y0)) && y0=$y
        ((x + w > x1)) && x1=$((x + w)); ((y + h + 24 > y1)) && y1=$((y + h + 24))
    done
    ((x0 < 0)) && x0=0; ((y0 < 0)) && y0=0
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$file"
}

program=
start() { # win|qt
    if [ "$1" = win ]; then
        wine64 "$mingw/tessel.exe" &
    else
        XDG_CONFIG_DIRS=$out/qt-settings XDG_CONFIG_HOME=$out/qt-config XDG_DATA_HOME=$out/qt-data \
            "$linux/tessel" &
    fi
    program=$!
    id=$(window_of "NTv2 Tessel")
    [ -n "$id" ] || fail "$1: the dialog showed no window"
    sleep 1 # let it paint
}
# The program answers the outcome box with No (or, given a third word, Yes: the log in Notepad)
# and closes by its Exit button, so the log is whole.
finish() { # win|qt file [view]
    for _ in $(seq 150); do [ -s "$2" ] && break; sleep 0.1; done
    local box
    # The box is captioned as the dialog is: the window of that name that is not the dialog.
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name '^NTv2 Tessel$' 2> /dev/null | grep -vx "$((id))" | head -n 1) || true
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "$1: no outcome box after Extract"
    sleep 0.5
    if [ "$1" = win ] && [ -n "${3:-}" ]; then
        # Yes: the log opens in Notepad (ShellExecuteW); the dialog is taken up again after.
        xdotool key y
        local editor
        editor=$(window_of "Tessel.log - Notepad")
        [ -n "$editor" ] || fail "Yes to the outcome box opened no Notepad with the log"
        xdotool windowactivate --sync "$id" 2> /dev/null || xdotool windowfocus --sync "$id"
    elif [ "$1" = win ]; then
        xdotool key n # No
    else
        xdotool key Escape # No
    fi
    sleep 0.5
    xdotool key alt+x # E&xit
    for _ in $(seq 100); do kill -0 "$program" 2> /dev/null || break; sleep 0.1; done
    kill "$program" 2> /dev/null && fail "$1: the dialog did not close by its Exit button"
    wait "$program" 2> /dev/null || true
    if [ "$1" = win ]; then
        wineserver -k 2> /dev/null || true # Notepad, when the log was shown
        wineserver -w
    fi
    [ -s "$2" ] || fail "$1: wrote no grid $2"
}

typed() { xdotool type --delay 15 "$1"; }
# The keys of each cut, from the first focus (the sub-grid list) on; the new file's name first.
keys_nsew() {
    xdotool key Tab; typed "$1"
    xdotool key Tab Tab Tab Tab; typed 32  # Save As, the limits mode, Adopt, N Latitude
    xdotool key Tab; typed 34; xdotool key Tab; typed 152; xdotool key Tab; typed 154
}
keys_location() {
    xdotool key Tab; typed "$1"
    xdotool key Tab Tab Right              # Save As, the limits mode: location and radius
    xdotool key Tab; typed 50000; xdotool key Tab; typed 33; xdotool key Tab; typed 153
}
keys_adopted() {
    xdotool key Tab; typed "$1"
    xdotool key Tab Tab Tab Down Down Down # Adopt Limits from: past the blank entry
}

log_of() { # win|qt -> the log, its folder names and time of making taken out
    local log
    if [ "$1" = win ]; then
        log=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/tessel/Tessel.log' | head -n 1)
        sed -e 's|Z:\\|/|g' -e 's|\\|/|g' "$log"
    else
        cat "$out/qt-data/tessel/Tessel.log" 2> /dev/null || find "$out/qt-data" -name Tessel.log -exec cat {} +
    fi | sed -e "s|$out/$1/|OUT/|g" -e "s|$PWD/|SRC/|g" -e '/^Created:/d'
}

cut_both() { # name [preview|browse [view]]
    local name=$1 kind newname
    for kind in win qt; do
        newname=$out/$kind/$name
        [ "$kind" = win ] && newname=$(winpath "$newname")
        start "$kind"
        [ "$kind" = win ] && geometry "$id" > "$out/win-96.size"
        "keys_${name%.gsb}" "$newname"
        sleep 0.3
        # The Qt preview's own place (docked on a small screen) is the Qt dialog's tests' matter.
        if [ -n "${2:-}" ] && [ "$kind" = win ]; then
            xdotool key alt+v # Pre&view
            preview=$(window_of "NTv2 Tessel - Preview")
            [ -n "$preview" ] || fail "$kind: Alt+V showed no preview"
            sleep 1
            shoot "$shots/$kind-${name%.gsb}-preview.png" "$id" "$preview"
            read -r dx dy dw dh < <(geometry "$id")
            read -r px py pw ph < <(geometry "$preview")
            ((px >= dx + dw || px + pw <= dx || py >= dy + dh || py + ph <= dy)) \
                || fail "$kind: the preview lies over the dialog"
            xdotool key Escape # closes the preview, not the dialog
            sleep 0.5
            xwininfo -id "$preview" | grep -q IsViewable && fail "$kind: Escape left the preview open"
            kill -0 "$program" || fail "$kind: Escape with the preview open closed the dialog"
        fi
        shoot "$shots/$kind-${name%.gsb}-typed.png" "$id"
        if [ "${2:-}" = browse ]; then
            # &Browse: the system's Open dialog with the dialog's title; Escape leaves it.
            xdotool key alt+b
            chooser=$(window_of "Select the NTv2 distortion grid file...")
            [ -n "$chooser" ] || fail "$kind: Browse showed no Open dialog"
            sleep 0.5
            shoot "$shots/$kind-open-dialog.png" "$chooser"
            xdotool key Escape
            sleep 0.5
            xdotool key alt+e # &Extract: the focus is back on Browse, which Return would press
        else
            xdotool key Return # the default button, Extract
        fi
        finish "$kind" "$out/$kind/$name" ${3:-}
        log_of "$kind" > "$out/$kind/$name.log"
    done
    cmp "$out/win/$name" "$out/qt/$name" || fail "$name: tessel.exe's grid differs from the Linux dialog's"
    diff "$out/win/$name.log" "$out/qt/$name.log" \
        || fail "$name: tessel.exe's log differs from the Linux dialog's"
}

# A control's centre on the screen, from its place in the resource script (dialog units) and
# the window's size in pixels: the script is the template the window was made from.
centre() { # id -> "x y"
    awk -v id="$1" -v X="$X" -v Y="$Y" -v W="$W" -v H="$H" -v bar="$BAR" -F', *' '
        $0 ~ "EDITTEXT +" id "," { x=$2; y=$3; w=$4; h=$5 }
        $0 ~ "COMBOBOX +" id "," { x=$2; y=$3; w=$4; h=12 } # its height holds the dropped list
        $0 ~ "CONTROL .*, " id ", " { x=$(NF-3); y=$(NF-2); w=$(NF-1); h=$NF }
        $0 ~ "\"[^\"]*\", *" id ", [0-9]" { for (i = 1; i <= NF; i++) if ($i == id) { x=$(i+1); y=$(i+2); w=$(i+3); h=$(i+4) } }
        $0 ~ "DIALOGEX" { dw=$3; dh=$4 }
        END { if (id == "preview") { x=178; y=45; w=33; h=14 } # made beside the template
              sx = W / dw; sy = (H - bar) / dh; printf "%d %d\n", X + (x + w / 2) * sx, Y + (y + h / 2) * sy }
    ' dialog/win32/Tessel.rc
}
click() { read -r cx cy < <(centre "$1"); xdotool mousemove "$cx" "$cy" click 1; sleep 0.3; }
type_into() { click "$1"; xdotool key ctrl+a; typed "$2"; sleep 0.2; }

if [ -z "${TESSEL_DPI_PASS:-}" ]; then
    [ -x "$linux/tessel" ] || fail "no Linux dialog $linux/tessel to compare with"
    rm -rf "$out"
    mkdir -p "$out/win" "$out/qt" "$out/qt-settings/Trevanic"
    printf '[3.0/Application/FileLocations]\nDistortionGrid=%s\n' "$PWD/samples/sample.gsb" \
        > "$out/qt-settings/Trevanic/Zelt 3.0.conf"
    use_prefix "$PWD/$mingw/wineprefix-dialog" 96
    cut_both nsew.gsb preview
    read -r _ _ W96 _ < "$out/win-96.size"
    "$linux/tessel-cli" extract samples/sample.gsb "$out/cli-nsew.gsb" --limits 32 34 154 152 -q
    cmp "$out/win/nsew.gsb" "$out/cli-nsew.gsb" || fail "the N/S/E/W cut differs from tessel-cli's"
    cut_both location.gsb browse view
    "$linux/tessel-cli" extract samples/sample.gsb "$out/cli-location.gsb" --location 33 153 50000 -q
    cmp "$out/win/location.gsb" "$out/cli-location.gsb" || fail "the location cut differs from tessel-cli's"
    cut_both adopted.gsb
    "$linux/tessel-cli" extract samples/sample.gsb "$out/cli-adopted.gsb" --subgrid MID01 -q
    cmp "$out/win/adopted.gsb" "$out/cli-adopted.gsb" || fail "the adopted cut differs from tessel-cli's"
    # The map: zoomed by the wheel, new limits drawn by a drag, extracted.
    start win
    xdotool key Tab; typed "$(winpath "$out/win/drawn.gsb")"
    xdotool key alt+v
    preview=$(window_of "NTv2 Tessel - Preview")
    [ -n "$preview" ] || fail "win: Alt+V showed no preview"
    sleep 1
    read -r px py pw ph < <(geometry "$preview")
    cx=$((px + pw / 2)) cy=$((py + ph / 3))
    xdotool mousemove "$cx" "$cy" click 4 click 4
    sleep 0.5
    xdotool mousemove $((cx - 60)) $((cy - 40)) mousedown 1 mousemove $((cx - 20)) "$cy" \
        mousemove $((cx + 40)) $((cy + 50)) mouseup 1
    sleep 1
    shoot "$shots/win-map-drawn.png" "$id" "$preview"
    xdotool windowactivate --sync "$id" 2> /dev/null || xdotool windowfocus --sync "$id"
    xdotool key alt+e
    finish win "$out/win/drawn.gsb"
    "$linux/tessel-cli" validate "$out/win/drawn.gsb" -q || fail "the cut drawn on the map is not a sound grid"
    cmp -s "$out/win/drawn.gsb" samples/sample.gsb && fail "the cut drawn on the map is the whole grid"
    echo "check-win32-dialog: tessel.exe's grids and logs equal the Linux dialog's, and its grids tessel-cli's; a cut drawn on its map extracts"
    kill "$wm" 2> /dev/null || true
    exec env -u TESSEL_IN_X TESSEL_DPI_PASS=1 TESSEL_W96="$W96" bash "$0" "$mingw" "$linux"
fi

# The DPI pass, at 150 % and 200 %, in the same prefix; W96: the dialog's width at 96 dpi.
dpi_out=$out/dpi
rm -rf "$dpi_out"
mkdir -p "$dpi_out"
W96=${TESSEL_W96:?the width at 96 dpi, from the first pass}
for dpi in 144 192; do
    use_prefix "$PWD/$mingw/wineprefix-dialog" "$dpi"
    start win
    read -r X Y W H < <(geometry "$id")
    BAR=$((21 * dpi / 96)) # the status bar under the template
    # Dialog units follow the dialog font, whose size the DPI rounds: within a tenth.
    want=$((W96 * dpi / 96))
    ((W * 10 > want * 9 && W * 10 < want * 11)) \
        || fail "at $dpi dpi the dialog is $W pixels wide, not about $want"
    name=$dpi_out/nsew-$dpi.gsb
    type_into 1021 "$(winpath "$name")"
    type_into 1027 32; type_into 1028 34; type_into 1032 152; type_into 1031 154
    click preview
    preview=$(window_of "NTv2 Tessel - Preview")
    [ -n "$preview" ] || fail "at $dpi dpi the preview's button showed no preview"
    sleep 1
    read -r X Y W H < <(geometry "$id") # the dialog may have made room for the preview
    read -r px py pw ph < <(geometry "$preview")
    ((px >= X + W || px + pw <= X)) || fail "at $dpi dpi the preview lies over the dialog"
    shoot "$shots/tessel-exe-$dpi-dpi.png" "$id" "$preview"
    click 1003 # Extract
    finish win "$name"
    cmp "$name" "$out/cli-nsew.gsb" || fail "at $dpi dpi the clicked cut differs from tessel-cli's"
done
echo "check-win32-dialog: at 144 and 192 dpi tessel.exe grows with the DPI, its controls are where the template puts them and the preview opens beside it"
