#!/usr/bin/env bash
# The inner loop: builds the release tree in build/ and runs its unit and CLI tests (ctest
# labels unit and cli), a few minutes at most on a tree built before. The whole suite, the
# other builds and the packages are scripts/test.sh's. Arguments go to ctest, e.g.
#   scripts/check.sh -R Selection
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs for the build and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
start=$(date +%s)
CMAKE_BUILD_PARALLEL_LEVEL=$jobs bash scripts/build.sh
built=$(date +%s)
ctest --test-dir build -L 'unit|cli' --parallel "$jobs" --output-on-failure "$@"
echo "check: built in $((built - start)) s, unit and CLI tests in $(($(date +%s) - built)) s"
