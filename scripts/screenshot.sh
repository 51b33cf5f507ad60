#!/usr/bin/env bash
# Starts the dialog on a virtual X server with the sample grid open and saves a picture of
# its window as docs/screenshot.png (or the path given).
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
    import -window "$id" "$1"
    kill $pid
' screenshot "$out"
echo "screenshot.sh: wrote $out"
