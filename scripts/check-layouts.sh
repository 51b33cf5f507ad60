#!/usr/bin/env bash
# Where the preview really opens under a window manager: on each screen (1024x600, 1280x1024,
# 1920x1080, and 1920x1080, 1280x1024 and 1024x600 at QT_SCALE_FACTOR=2) under openbox on a
# virtual X server, tessel is started STARTS times (default 30) with the sample grid open: every
# other start with fresh user settings and the preview opened with Alt+V, the others with the
# preview left open by the start before, which opens it with the dialog. The frames the window
# manager drew are read with xwininfo: both windows on the screen and apart, the preview beside
# the dialog's frame (its top level with the dialog's where the screen allows, the gap between
# them as the dialog asks), or docked in the dialog's window. The screens run side by side, each
# on a free display from TESSEL_LAYOUT_DISPLAY (default 71) up; TESSEL_LAYOUT_SCREENS="SIZE:SCALE
# ..." picks others. Prints the counts per screen; fails on any fault.
#   scripts/check-layouts.sh [STARTS]
set -euo pipefail
cd "$(dirname "$0")/.."
starts=${1:-30}
first_display=${TESSEL_LAYOUT_DISPLAY:-71}
[ -x build/tessel ] || bash scripts/build.sh tessel tessel-makegrid
source scripts/sample-settings.sh
use_sample_grid
work=build/check-layouts
rm -rf "$work"
mkdir -p "$work"

# One screen: SIZE SCALE DISPLAY. Writes its log and one result line per start.
screen_run() {
    local size=$1 scale=$2 display=$3 name=$1-scale$2
    local dir=$PWD/$work/$name
    mkdir -p "$dir"
    XDG_DATA_HOME=$dir/data QT_SCALE_FACTOR=$scale STARTS=$starts \
        xvfb-run -n "$display" -s "-screen 0 ${size}x24" bash -c '
        set -u
        source scripts/x-session.sh
        start_window_manager
        read -r sw sh <<< "$(xwininfo -root | awk "/Width/ {w=\$2} /Height/ {h=\$2} END {print w, h}")"
        export XDG_CONFIG_HOME=$1/config
        for start in $(seq "$STARTS"); do
            # Odd starts: fresh settings, the preview opened by Alt+V. Even ones: the preview
            # left open by the start before opens with the dialog.
            [ $((start % 2)) -eq 0 ] || rm -rf "$XDG_CONFIG_HOME"
            id=""
            start_dialog check-layouts.sh
            # The grid opens after the first show and the window grows by the status bar:
            # the dialog is ready once its frame stays put.
            last="" same=0
            for _ in $(seq 100); do
                now=$(frame "$id" 2>/dev/null) || now=""
                if [ -n "$now" ] && [ "$now" = "$last" ]; then
                    same=$((same + 1)); [ $same -ge 3 ] && break
                else
                    same=0
                fi
                last=$now
                sleep 0.1
            done
            read -r d0 e0 d1 e1 <<< "$last"
            xdotool windowactivate --sync "$id" 2> /dev/null || true
            [ $((start % 2)) -eq 0 ] || xdotool key alt+v
            # The preview: a window of its own once viewable, or docked (the dialog grows).
            result="" first="" last="" same=0
            for _ in $(seq 100); do
                preview=$(xwininfo -name "NTv2 Tessel - Preview" 2>/dev/null | awk "/Window id:/ {print \$4}") || preview=""
                if [ -n "$preview" ] && xwininfo -id "$preview" 2>/dev/null | grep -q IsViewable; then
                    now="beside $(frame "$id") $(frame "$preview")"
                    [ -n "$first" ] || first=$now
                else
                    now="docked $(frame "$id")"
                fi
                if [ "$now" = "$last" ]; then
                    same=$((same + 1)); [ $same -ge 5 ] && { result=$now; break; }
                else
                    same=0
                fi
                last=$now
                sleep 0.1
            done
            echo "$start ${result:-unsettled $last} ; first ${first:-none} ; asked-from $d0 $e0 $d1 $e1 ; screen $sw $sh" >> "$1/results"
            # Exit keeps the layout for the next start.
            xdotool windowactivate --sync "$id" 2> /dev/null || true
            xdotool key alt+x
            for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
            kill "$pid" 2> /dev/null || true
            wait "$pid" 2> /dev/null || true
        done
        kill "$wm"
    ' check "$dir" > "$dir/log" 2>&1 || echo "check-layouts.sh: $name: the session failed" >> "$dir/log"
}

display=$first_display
pids=()
read -ra layouts <<< "${TESSEL_LAYOUT_SCREENS:-1024x600:1 1280x1024:1 1920x1080:1 1920x1080:2 1280x1024:2 1024x600:2}"
for layout in "${layouts[@]}"; do
    # A display no other X server holds.
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    screen_run "${layout%:*}" "${layout#*:}" "$display" &
    pids+=($!)
    display=$((display + 1))
done
wait "${pids[@]}"

# The counts: beside where it was asked, beside elsewhere (not at the gap, or its top neither
# level with the dialog's nor pushed up by the screen's edge), corrected after the first show,
# docked, and the faults a user sees: over the dialog, off the screen, no stable layout.
status=0
printf '%-18s %6s %6s %9s %9s %6s %8s %9s %9s\n' screen starts beside misplaced corrected docked overlaps offscreen unsettled
for layout in "${layouts[@]}"; do
    name=${layout%:*}-scale${layout#*:}
    results=$work/$name/results
    [ -f "$results" ] || { echo "check-layouts.sh: $name: no results" >&2; sed 's/^/  /' "$work/$name/log" >&2; status=1; continue; }
    # The dialog's gap in the screen's pixels; a scaled frame's margins round to whole
    # pixels of the scaled screen.
    scale=${layout#*:}
    counts=$(awk -v gap=$((8 * scale)) -v tolerance=$((scale == 1 ? 0 : scale)) '
        function near(a, b) { return a - b <= tolerance && b - a <= tolerance }
        {
            split($0, part, " ; ")
            n = split(part[1], r, " ")
            kind = r[2]
            split(part[4], s, " ")
            sw = s[2]; sh = s[3]
            if (kind == "beside") {
                x0 = r[3]; y0 = r[4]; x1 = r[5]; y1 = r[6]
                p0 = r[7]; q0 = r[8]; p1 = r[9]; q1 = r[10]
                if (x0 < 0 || y0 < 0 || x1 > sw || y1 > sh || p0 < 0 || q0 < 0 || p1 > sw || q1 > sh)
                    offscreen++
                if (!(p1 <= x0 || p0 >= x1 || q1 <= y0 || q0 >= y1))
                    overlaps++
                else if ((!near(p0 - x1, gap) && !near(x0 - p1, gap)) || (q0 != y0 && q0 != 0 && sh - q1 > 16))
                    misplaced++
                else
                    beside++
                if (part[2] != "first " substr(part[1], index(part[1], "beside")))
                    corrected++
            } else if (kind == "docked") {
                x0 = r[3]; y0 = r[4]; x1 = r[5]; y1 = r[6]
                if (x0 < 0 || y0 < 0 || x1 > sw || y1 > sh)
                    offscreen++
                docked++
            } else {
                unsettled++
            }
            starts++
        }
        END { printf "%d %d %d %d %d %d %d %d\n", starts, beside, misplaced, corrected, docked, overlaps, offscreen, unsettled }
    ' "$results")
    read -r n b m c d o f u <<< "$counts"
    printf '%-18s %6d %6d %9d %9d %6d %8d %9d %9d\n' "$name" "$n" "$b" "$m" "$c" "$d" "$o" "$f" "$u"
    [ "$n" -eq "$starts" ] && [ "$m" -eq 0 ] && [ "$o" -eq 0 ] && [ "$f" -eq 0 ] && [ "$u" -eq 0 ] ||
        status=1
done
[ $status -eq 0 ] || echo "check-layouts.sh: faults, see $work/*/results" >&2
exit $status
