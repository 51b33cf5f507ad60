#!/usr/bin/env bash
# tessel.exe under Wine on a virtual X screen with a window manager, driven as a user drives it:
# the default grid from the machine's registry (32-bit view), limits typed into the edits,
# Extract pressed. Each new grid must equal tessel-cli's for the same texts byte for byte, and a
# screenshot of the dialog lands in MINGW_BUILD/screenshots/.
#   scripts/check-win32-dialog.sh [MINGW_BUILD [LINUX_BUILD]]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TESSEL_IN_X:-}" ]; then
    exec env TESSEL_IN_X=1 xvfb-run -a -s "-screen 0 1024x600x24" bash "$0" "$@"
fi
mingw=${1:-build-mingw}
linux=${2:-build}
fail() { echo "check-win32-dialog: $*" >&2; exit 1; }
source scripts/x-session.sh
start_window_manager
export PATH=/usr/lib/wine:$PATH WINEPREFIX=$PWD/$mingw/wineprefix-dialog WINEDEBUG=-all
out=$PWD/$mingw/dialog-extractions
shots=$PWD/$mingw/screenshots
rm -rf "$out"
mkdir -p "$out" "$shots"
winpath() { echo "Z:$1" | tr / '\\'; }
wine64 wineboot -i > /dev/null 2>&1 || true
wineserver -w
wine64 reg add 'HKLM\SOFTWARE\Trevanic\Zelt 3.0\3.0\Application\FileLocations' /v DistortionGrid \
    /t REG_SZ /d "$(winpath "$PWD/samples/sample.gsb")" /f /reg:32 > /dev/null 2>&1

# A control's centre on the screen, from its place in the resource script (dialog units) and
# the window's size in pixels: the script is the template the window was made from.
centre() { # id -> "x y"
    awk -v id="$1" -v X="$X" -v Y="$Y" -v W="$W" -v H="$H" -F', *' '
        $0 ~ "EDITTEXT +" id "," { x=$2; y=$3; w=$4; h=$5 }
        $0 ~ "COMBOBOX +" id "," { x=$2; y=$3; w=$4; h=12 } # its height holds the dropped list
        $0 ~ "CONTROL .*, " id ", " { x=$(NF-3); y=$(NF-2); w=$(NF-1); h=$NF }
        $0 ~ "\"[^\"]*\", *" id ", [0-9]" { for (i = 1; i <= NF; i++) if ($i == id) { x=$(i+1); y=$(i+2); w=$(i+3); h=$(i+4) } }
        $0 ~ "DIALOGEX" { dw=$3; dh=$4 }
        END { sx = W / dw; sy = (H - 21) / dh; printf "%d %d\n", X + (x + w / 2) * sx, Y + (y + h / 2) * sy }
    ' dialog/win32/Tessel.rc
}
click() { read -r cx cy < <(centre "$1"); xdotool mousemove "$cx" "$cy" click 1; sleep 0.3; }
type_into() { click "$1"; xdotool key ctrl+a; xdotool type --delay 20 "$2"; sleep 0.2; }

run_case() { # name then what to do (a function)
    local name=$1 action=$2
    wine64 "$mingw/tessel.exe" &
    local pid=$!
    id=
    for _ in $(seq 300); do
        id=$(xwininfo -name "NTv2 Tessel" 2>/dev/null | awk '/Window id:/ {print $4}') || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "tessel.exe showed no window"
    sleep 1
    eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print "X="$4} /Absolute upper-left Y/ {print "Y="$4}
                                    /Width:/ {print "W="$2} /Height:/ {print "H="$2}')"
    type_into 1021 "$(winpath "$out/$name")"
    "$action"
    import -window root "$shots/tessel-exe-${name%.gsb}-typed.png"
    click 1003 # Extract
    for _ in $(seq 100); do [ -s "$out/$name" ] && break; sleep 0.1; done
    sleep 1
    import -window root "$shots/tessel-exe-${name%.gsb}-outcome.png"
    xdotool key n; sleep 0.5 # no log viewer
    kill "$pid" 2> /dev/null || true
    wineserver -k || true
    [ -s "$out/$name" ] || fail "$name: tessel.exe wrote no grid"
}

nsew() { type_into 1027 32; type_into 1028 34; type_into 1032 152; type_into 1031 154; }
location() { click 1048; type_into 1043 33; type_into 1045 153; type_into 1047 50000; }
adopted() { click 1030; xdotool key Down Down Return; sleep 0.3; } # entry 0 is the blank one

run_case nsew.gsb nsew
"$linux/tessel-cli" extract samples/sample.gsb "$out/cli-nsew.gsb" --limits 32 34 154 152 -q
cmp "$out/nsew.gsb" "$out/cli-nsew.gsb" || fail "the N/S/E/W cut differs from tessel-cli's"
run_case location.gsb location
"$linux/tessel-cli" extract samples/sample.gsb "$out/cli-location.gsb" --location 33 153 50000 -q
cmp "$out/location.gsb" "$out/cli-location.gsb" || fail "the location cut differs from tessel-cli's"
run_case adopted.gsb adopted
"$linux/tessel-cli" extract samples/sample.gsb "$out/cli-adopted.gsb" --subgrid TOP01 -q
cmp "$out/adopted.gsb" "$out/cli-adopted.gsb" || fail "the adopted cut differs from tessel-cli's"
echo "check-win32-dialog: tessel.exe's extractions under Wine equal tessel-cli's byte for byte"
