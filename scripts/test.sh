#!/bin/bash
# The full test run: set-up, native unit tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, the libFuzzer regression
# run, the cross build of kervio.exe and its end-to-end driver, then the end-to-end tests under
# Wine on virtual displays. Exits non-zero on the first failure; a table of each stage's
# wall-clock seconds closes the run either way.
#
# The end-to-end tests mostly wait (on windows, timers and servers), so they run as E2E_SHARDS
# parts side by side, and the sanitizer and fuzz builds run meanwhile at the lowest priority: they
# take what the shards leave of the CPU. Everything that measures or races against the clock
# (the unit tests, the fuzz runs, the end-to-end tests listed to run alone) runs with nothing else.
set -eu -o pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
# Measured on two cores (docs/architecture.md, "End-to-end parts"): six parts side by side were
# as fast as eight and much faster than four.
shards=${E2E_SHARDS:-6}
logs=build/test-logs
mkdir -p "$logs"

# Each stage's wall-clock seconds, in the order they ended, printed before the closing line (or
# last of all on a failure).
stage_names=()
stage_seconds=()
stage_started=()
now() { printf '%(%s)T\n' -1; }
step() { printf '\n=== %s ===\n' "$*"; }
# begin NAME [WHAT]: a stage starts; end NAME [EPOCH]: it ended (now, or at the time given).
begin() {
  stage_started+=("$1:$(now)")
  if (( $# > 1 )); then step "$1: $2"; else step "$1"; fi
}
end() {
  local entry at=${2:-$(now)}
  for entry in "${stage_started[@]}"; do
    if [[ ${entry%:*} == "$1" ]]; then
      stage_names+=("$1")
      stage_seconds+=($((at - ${entry##*:})))
      return 0
    fi
  done
}
stage_table() {
  local i
  printf '\n%-24s %8s\n' stage seconds
  for i in "${!stage_names[@]}"; do printf '%-24s %8d\n' "${stage_names[$i]}" "${stage_seconds[$i]}"; done
  printf '%-24s %8d\n' "whole run" "$SECONDS"
}

BACKGROUND=()
finish() {
  local rc=$?
  local pid
  for pid in "${BACKGROUND[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BACKGROUND[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ $rc == 0 ]] || stage_table
  exit $rc
}
trap finish EXIT
trap 'exit 130' INT TERM

# Builds beside the end-to-end shards run at the lowest priority: the shards come first.
idle=(nice -n 19)

begin setup
bash scripts/setup.sh
end setup

begin "native build"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
end "native build"
begin "native tests"
ctest --preset native -j "$jobs" | tee "$logs/native.log"
end "native tests"

begin "cross build" "kervio.exe and the end-to-end driver"
cmake --preset cross >/dev/null
cmake --build --preset cross -j "$jobs"
end "cross build"

# The end-to-end shards in the background (their output is shown when they are done), the
# sanitizer and fuzz builds meanwhile.
begin "e2e shards" "end-to-end tests under Wine, $shards parts side by side"
(
  trap 'kill "$child" 2>/dev/null; wait "$child"; exit 130' INT TERM
  E2E_SHARDS=$shards E2E_PARTS=shards bash tests/e2e/run.sh build/cross >"$logs/e2e-shards.log" 2>&1 &
  child=$!
  rc=0
  wait "$child" || rc=$?
  now >"$logs/e2e-shards.end"
  exit $rc
) &
e2e_pid=$!
BACKGROUND+=("$e2e_pid")

begin "sanitizer+fuzz builds" "asan, tsan and fuzz builds beside the end-to-end shards (${idle[*]})"
cmake --preset asan >/dev/null
"${idle[@]}" cmake --build --preset asan -j "$jobs"
# The tests that run threads against real sockets, under ThreadSanitizer: their program and tools.
cmake --preset tsan >/dev/null
"${idle[@]}" cmake --build --preset tsan -j "$jobs" --target kervio_unit_tests raceserver zemreplay zemtrack
cmake --preset fuzz >/dev/null
"${idle[@]}" cmake --build --preset fuzz -j "$jobs" --target kervio_fuzzers
end "sanitizer+fuzz builds"

e2e_rc=0
wait "$e2e_pid" || e2e_rc=$?
BACKGROUND=()
end "e2e shards" "$(cat "$logs/e2e-shards.end" 2>/dev/null || now)"
step "end-to-end shards: output"
cat "$logs/e2e-shards.log"
[[ $e2e_rc == 0 ]] || exit "$e2e_rc"

begin "e2e alone" "end-to-end tests that run with nothing beside them"
E2E_PARTS=alone bash tests/e2e/run.sh build/cross | tee "$logs/e2e-alone.log"
end "e2e alone"

begin "asan tests"
ctest --preset asan -j "$jobs" | tee "$logs/asan.log"
end "asan tests"

begin "tsan tests" "threaded tests"
ctest --preset tsan -j "$jobs" -R "$(cat tests/unit/threaded_tests.txt)" | tee "$logs/tsan.log"
end "tsan tests"

# Every libFuzzer target over its corpus, then fuzzing for a while: a regression run, any finding
# fails. One target per core at a time.
begin "fuzz" "${FUZZ_SECONDS:-30}s per target"
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
end "fuzz"

# One closing line over all stages (each stage above has already stopped the run on a failure).
passed=0
for preset in native asan tsan; do
  n=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$logs/$preset.log" | tail -n 1)
  passed=$((passed + ${n:-0}))
done
for part in e2e-shards e2e-alone; do
  n=$(sed -n 's/^e2e: \([0-9]*\) passed, 0 failed.*/\1/p' "$logs/$part.log" | tail -n 1)
  passed=$((passed + ${n:-0}))
done
stage_table
printf '\ntotal: %d passed, 0 failed\n' "$passed"
