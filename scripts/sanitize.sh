#!/usr/bin/env bash
# The whole test suite once more, built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, where any finding fails the test that made
# it (the benchmarks are left out: no test runs them); then bounded
# libFuzzer runs of the parameter-marker rewriter, the identifier check and
# the settings-file reader from their seed corpora in fuzz/corpus.
# Expects scripts/setup.sh to have run (the server listening).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSANITIZE=ON -DBUILD_FUZZERS=ON -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# detect_stack_use_after_return stays off: with it the client library's own
# signal thread never gets to the shutdown callback.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# The server is killed once per run of the suite, in the plain build's.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" -E '^ServerKilled\.'

# New inputs go to a folder of the run's own; the checked-in seeds stay.
for target in param_markers identifier settings_file; do
  work=$BUILD_DIR/fuzz-work/$target
  mkdir -p "$work" "$BUILD_DIR/fuzz-findings"
  echo "fuzzing $target for ${FUZZ_SECONDS}s"
  "$BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
    -artifact_prefix="$BUILD_DIR/fuzz-findings/$target-" "$work" "fuzz/corpus/$target" \
    2>&1 | tail -n 12
done
