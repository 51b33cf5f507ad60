#!/usr/bin/env bash
# Configures and builds the release tree in build/: everything, or only the targets named.
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: one per core). Compiles go
# through ccache when it is installed. TESSEL_DEPS=dialog installs only what building and
# running the dialog needs, and a new tree is then configured without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=${TESSEL_DEPS:-all}
bash scripts/deps.sh "$deps"
source scripts/ccache.sh
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}")
if [ "$deps" = dialog ] && [ ! -f build/CMakeCache.txt ]; then
    options+=(-DTESSEL_BUILD_TESTS=OFF)
fi
cmake -S . -B build -G Ninja "${options[@]}" > /dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
