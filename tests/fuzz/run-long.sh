#!/usr/bin/env bash
# A longer fuzzing session than CI's: builds build-fuzz/ and runs each target for
# SECONDS (default 1800) on the corpus kept there from earlier runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-1800}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSEL_FUZZ=ON -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_DIALOG=OFF > /dev/null
cmake --build build-fuzz --parallel "$(nproc)"
bash tests/fuzz/run.sh build-fuzz "$seconds"
