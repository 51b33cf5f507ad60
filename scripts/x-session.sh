# Sourced inside xvfb-run by screenshot.sh and preview-screenshots.sh, from the source tree's
# root: a small window manager, so windows are framed as on a desktop, and the dialog started
# and waited for.

# Starts openbox and waits until it manages the screen; sets wm to its process id.
start_window_manager() {
    openbox > /dev/null 2>&1 &
    wm=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
}

# start_dialog SCRIPT: starts ./build/tessel and waits for its window; sets pid to its process
# id and id to its window. Without a window after ten seconds, SCRIPT says so and exits.
start_dialog() {
    ./build/tessel &
    pid=$!
    for _ in $(seq 100); do
        id=$(xwininfo -name "NTv2 Tessel" 2>/dev/null | awk '/Window id:/ {print $4}') || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "$1: the dialog did not appear" >&2; kill "$pid"; exit 1; }
}

# frame WINDOW: the frame the window manager put around a window (its ancestor below the
# root), printed as "x0 y0 x1 y1".
frame() {
    local w=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ {print $4}') &&
          [ -n "$parent" ] && [ "$parent" != "$root" ]; do
        w=$parent
    done
    xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, x + w, y + h}'
}
