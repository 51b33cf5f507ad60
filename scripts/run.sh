#!/usr/bin/env bash
# Builds the dialog alone (no tests, no benchmark) and starts it, build/tessel. When the machine
# names no default grid of its own, the dialog opens our sample grid samples/sample.gsb.
# Only the packages that building and starting the dialog need are installed; a new build/
# is configured without the tests (scripts/deps.sh dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
export TESSEL_DEPS=dialog
# The grid generator only when the sample grid has to be made again.
if [ -f samples/sample.gsb ]; then
    bash scripts/build.sh tessel
else
    bash scripts/build.sh tessel tessel-makegrid
fi
source scripts/sample-settings.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
run.sh: there is no display to show the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is set).
On a machine without one, run it on a virtual X server:
    xvfb-run -a bash scripts/run.sh
or make a picture of it with: bash scripts/screenshot.sh
TEXT
    exit 1
fi

machine_names_a_grid || use_sample_grid
exec ./build/tessel
