#!/bin/bash
# The full test run: set-up, native unit tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the cross build of kervio.exe and its end-to-end driver, then the
# end-to-end tests under Wine on a virtual display. Exits non-zero on the first failure.
set -eu -o pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

step() { printf '\n=== %s ===\n' "$*"; }
logs=build/test-logs
mkdir -p "$logs"

step "setup"
bash scripts/setup.sh

for preset in native asan; do
  step "$preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  step "$preset: tests"
  ctest --preset "$preset" -j "$jobs" | tee "$logs/$preset.log"
done

# The tests that run threads against real sockets, once more under ThreadSanitizer.
step "tsan: threaded tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target kervio_unit_tests raceserver zemreplay zemtrack
ctest --preset tsan -j "$jobs" -R "$(cat tests/unit/threaded_tests.txt)" | tee "$logs/tsan.log"

# Every libFuzzer target over its corpus for a short while: a regression run, any finding fails.
step "fuzz: ${FUZZ_SECONDS:-30}s per target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target kervio_fuzzers
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"

step "cross: kervio.exe and the end-to-end driver"
cmake --preset cross >/dev/null
cmake --build --preset cross -j "$jobs"

step "end-to-end tests under Wine"
bash tests/e2e/run.sh build/cross | tee "$logs/e2e.log"

# One closing line over all stages (each stage above has already stopped the run on a failure).
passed=0
for preset in native asan tsan; do
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$logs/$preset.log" | tail -n 1)
  passed=$((passed + ${n:-0}))
done
n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$logs/e2e.log" | tail -n 1)
passed=$((passed + ${n:-0}))
printf '\ntotal: %d passed, 0 failed\n' "$passed"
