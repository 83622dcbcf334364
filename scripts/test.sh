#!/bin/bash
# The full test run: set-up, native unit tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the cross build of kervio.exe and its end-to-end driver, then the
# end-to-end tests under Wine on a virtual display. Exits non-zero on the first failure.
set -eu -o pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

step() { printf '\n=== %s ===\n' "$*"; }

step "setup"
bash scripts/setup.sh

for preset in native asan; do
  step "$preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  step "$preset: tests"
  ctest --preset "$preset" -j "$jobs"
done

step "cross: kervio.exe and the end-to-end driver"
cmake --preset cross >/dev/null
cmake --build --preset cross -j "$jobs"

step "end-to-end tests under Wine"
bash tests/e2e/run.sh build/cross
