#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on seed corpora made by fuzz-seeds.
# Usage: tests/fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
# The corpora grow in BUILD_DIR/fuzz-corpus/; a crash, a hang (-timeout) or a failed check
# stops with its input saved in BUILD_DIR/fuzz-artifacts/. One summary line per target goes
# to BUILD_DIR/fuzz-summary.txt.
set -euo pipefail
build=${1:?build dir}
seconds=${2:?seconds per target}
# A fixed seed by default: the test command's short runs take the same inputs on every
# machine, a slower one only fewer of them, so a landing is never refused by chance.
# TESSEL_FUZZ_SEED=0 lets libFuzzer pick one.
seed=${TESSEL_FUZZ_SEED:-1}
targets=(fuzz_header_binary fuzz_header_obsolete fuzz_header_ascii fuzz_extraction
    fuzz_validate_binary fuzz_validate_ascii fuzz_many_subgrids)
[ -x "$build/fuzz_gtg_reader" ] && targets+=(fuzz_gtg_reader)
# Each input's budget: the generator's grids reach 20,000 sub-grids (about 5 MB), each of
# which must be checked within seconds and in little memory (the sanitizers' own included).
budget() {
    case $1 in
    fuzz_many_subgrids) echo "-timeout=5 -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len=4096" ;;
    *) echo "-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=65536" ;;
    esac
}

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
"$build/fuzz-seeds" "$corpus"
: > "$build/fuzz-summary.txt"

for t in "${targets[@]}"; do
    mkdir -p "$corpus/$t"
    log=$build/$t.log
    status=0
    # shellcheck disable=SC2046
    "$build/$t" "$corpus/$t" -seed="$seed" -max_total_time="$seconds" $(budget "$t") -print_final_stats=1 \
        -artifact_prefix="$artifacts/$t-" > "$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    line="$t: ${runs:-?} executions in ${seconds} s, exit $status, corpus $(ls "$corpus/$t" | wc -l) inputs"
    echo "$line" | tee -a "$build/fuzz-summary.txt"
    if [ "$status" -ne 0 ]; then
        tail -60 "$log"
        exit 1
    fi
done
