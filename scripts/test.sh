#!/usr/bin/env bash
# Builds NTv2 Tessel and runs every test: the release tree in build/, then the whole suite again
# in a Debug build under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/), under
# ThreadSanitizer (build-tsan/), and a short run of each fuzz target
# (build-fuzz/, clang). Between them it installs and packages the release tree and checks
# what a user gets (also of a CLI-only tree, build-cli/), and cross-builds for Windows with
# MinGW-w64 (build-mingw/), whose tests and extractions run under Wine.
# TESSEL_FUZZ_SECONDS sets the time per fuzz target (default 30; 0 skips fuzzing).
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs for builds and tests (default: one per
# core). Compiles go through ccache when it is installed, its cache outside the clone
# (CCACHE_DIR, default ~/.cache/tessel-ccache, CCACHE_MAXSIZE, default 6G), so a second run
# recompiles only what changed. Each stage's time and CPU seconds are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
source scripts/ccache.sh
if [ ${#launcher[@]} -gt 0 ]; then
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel-ccache}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
    ccache --zero-stats > /dev/null
fi

stage_names=()
stage_seconds=()
stage_cpu=()
stage_start=0
cpu_start=0
run_start=$(date +%s)
cpu_file=$(mktemp)
# CPU seconds (user + system) of every finished child so far, into cpu_now: what a stage would
# cost a machine with fewer cores, whatever this one's load. Called in this shell, not in $( ):
# a subshell's `times` counts only its own children.
child_cpu() {
    local user sys
    times > "$cpu_file"
    { read -r _ _; read -r user sys; } < "$cpu_file"
    cpu_now=$(awk -v u="$user" -v s="$sys" 'function sec(t, m) { split(t, m, "m"); return m[1] * 60 + m[2] }
        BEGIN { printf "%d\n", sec(u) + sec(s) }')
}
end_stage() {
    [ "$stage_start" -eq 0 ] || {
        stage_seconds+=($(($(date +%s) - stage_start)))
        child_cpu
        stage_cpu+=($((cpu_now - cpu_start)))
    }
}
stage() {
    end_stage
    stage_names+=("$*")
    stage_start=$(date +%s)
    child_cpu
    cpu_start=$cpu_now
    printf '\n=== %s (%s)\n' "$*" "$(date +%T)"
}
summary() {
    local status=$? i
    end_stage
    rm -f "$cpu_file"
    printf '\n=== stage times (%s jobs; CPU = user + system seconds of all its processes)\n' "$jobs"
    for i in "${!stage_seconds[@]}"; do
        printf '%6d s  %7d s CPU  %s\n' "${stage_seconds[$i]}" "${stage_cpu[$i]}" "${stage_names[$i]}"
    done
    local outcome=""
    if [ "$status" -ne 0 ]; then
        outcome=", FAILED in the set-up"
        [ ${#stage_names[@]} -eq 0 ] || outcome=", FAILED in: ${stage_names[${#stage_names[@]} - 1]}"
    fi
    printf '%6d s  in all%s\n' "$(($(date +%s) - run_start))" "$outcome"
    if [ ${#launcher[@]} -gt 0 ]; then
        ccache --show-stats 2>/dev/null | grep -E '^ *(Hits|Misses|Cache size)' | sed 's/^ */  ccache: /' || true
    fi
}
trap summary EXIT

stage "release build and tests"
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"

# The preview's place under a real window manager (openbox on Xvfb), on the screens users have.
stage "dialog and preview under a window manager"
bash scripts/check-layouts.sh

# What a packager and a user get: the install into an empty prefix, run from elsewhere; the two
# Debian packages, unpacked and run, linted, hardened and reproducible; a configure without the
# dialog installs the CLI.
stage "install and Debian packages"
bash scripts/check-install.sh build
# A second tree of the same commit in another folder: its packages must equal build/'s byte
# for byte.
cmake -S . -B build-again -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_BUILD_TESTS=OFF \
    -DTESSEL_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build build-again --parallel "$jobs"
bash scripts/check-packages.sh build build-again
cmake -S . -B build-cli -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_BUILD_DIALOG=OFF \
    -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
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
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" > /dev/null
    cmake --build "$dir" --parallel "$jobs"
}

# The sanitizers' trees are Debug builds: assertions on, and without optimisation the linker
# keeps one copy of each inline function and class, so a name defined twice in one test program
# (a one-definition-rule fault) breaks a test here. ThreadSanitizer needs -O1 to be quick enough.
stage "Debug build under AddressSanitizer + UndefinedBehaviorSanitizer"
sanitized_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=address,undefined
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

stage "ThreadSanitizer"
sanitized_build build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DTESSEL_SANITIZE=thread
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs"

fuzz_seconds=${TESSEL_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    stage "fuzz targets, ${fuzz_seconds} s each"
    sanitized_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTESSEL_FUZZ=ON \
        -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_DIALOG=OFF
    bash tests/fuzz/run.sh build-fuzz "$fuzz_seconds"
fi
