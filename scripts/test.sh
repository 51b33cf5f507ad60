#!/usr/bin/env bash
# Builds NTv2 Tessel and runs every test: the release tree in build/, then the whole suite again
# in a Debug build (build-debug/), under AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan/), under ThreadSanitizer (build-tsan/), and a short run of each fuzz target
# (build-fuzz/, clang). Between them it installs and packages the release tree and checks
# what a user gets (also of a CLI-only tree, build-cli/), and cross-builds for Windows with
# MinGW-w64 (build-mingw/), whose tests and extractions run under Wine.
# TESSEL_FUZZ_SECONDS sets the time per fuzz target (default 30; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

stage() { printf '\n=== %s (%s)\n' "$*" "$(date +%T)"; }

stage "release build and tests"
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"

# Without optimisation the linker keeps one copy of each inline function and class, so a name
# defined twice in one test program (a one-definition-rule fault) breaks a test here.
stage "debug build and tests"
cmake -S . -B build-debug -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build-debug --parallel "$jobs"
ctest --test-dir build-debug --output-on-failure --parallel "$jobs"

# What a packager and a user get: the install into an empty prefix, run from elsewhere; the two
# Debian packages, unpacked and run, linted; a configure without the dialog installs the CLI.
stage "install and Debian packages"
bash scripts/check-install.sh build
bash scripts/check-packages.sh build
cmake -S . -B build-cli -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_BUILD_DIALOG=OFF \
    -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF > /dev/null
cmake --build build-cli --parallel "$jobs"
bash scripts/check-install.sh build-cli

stage "Windows cross-build, tests and extractions under Wine"
bash scripts/check-windows.sh build

# Any sanitizer report fails the run: UBSan and ASan abort at the first one (the build uses
# -fno-sanitize-recover=all), TSan exits non-zero at the end of a test that had one.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt is not built with TSan: its own threads (the raster engine's pool) synchronise where TSan
# cannot see, so only accesses from our instrumented code are checked.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1

sanitized_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
    cmake --build "$dir" --parallel "$jobs"
}

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
sanitized_build build-asan -DTESSEL_SANITIZE=address,undefined
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

stage "ThreadSanitizer"
sanitized_build build-tsan -DTESSEL_SANITIZE=thread
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs"

fuzz_seconds=${TESSEL_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    stage "fuzz targets, ${fuzz_seconds} s each"
    sanitized_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTESSEL_FUZZ=ON \
        -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_DIALOG=OFF
    bash tests/fuzz/run.sh build-fuzz "$fuzz_seconds"
fi
