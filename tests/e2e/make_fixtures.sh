#!/bin/bash
# Writes the race data of the end-to-end tests with the project's own native tools: a Zem
# installation with the demo circuit and the live circuit that the race servers serve, and a few
# replays, some of them unusable on purpose.
# Usage: tests/e2e/make_fixtures.sh OUT_DIR   (builds zemtrack, zemreplay, kervio-results and raceserver when missing)
set -eu -o pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
tools=$root/build/native/tools
if [[ ! -x $tools/zemtrack || ! -x $tools/zemreplay || ! -x $tools/kervio-results || ! -x $tools/raceserver ]]; then
  (cd "$root" && cmake --preset native >/dev/null &&
    cmake --build --preset native -j "${JOBS:-2}" --target zemtrack zemreplay kervio-results raceserver >/dev/null)
fi
mkdir -p "$out/replays"
log=$out/make_fixtures.log
: >"$log"

"$tools/zemtrack" install "$out/zem" --track demo --preset demo --display "Demo Ring" >>"$log"
# The track of the live scenarios' race servers, in the same Zem folder, so that the viewer loads it.
source "$root/scripts/live_track.sh"
install_live_track "$tools/zemtrack" "$out/zem" >>"$log"
# A race from a standing start: every car is on the map from the first frame.
"$tools/zemreplay" --zem "$out/zem" --track demo --out "$out/replays/race.rpy" --drivers 12 \
  --training 0 --race 120 --seed 7 >>"$log"
# Training, then race: for "next Session" and the standings.
"$tools/zemreplay" --zem "$out/zem" --track demo --out "$out/replays/meeting.rpy" --drivers 12 \
  --training 20 --race 90 --seed 3 >>"$log"
# Unusable: not a replay, empty, and a replay whose track is not installed.
printf 'this is a text file, not a replay\r\n' >"$out/replays/not a replay.rpy"
: >"$out/replays/empty.rpy"
"$tools/zemtrack" install "$out/other-zem" --track gone --preset oval >>"$log"
"$tools/zemreplay" --zem "$out/other-zem" --track gone --out "$out/replays/missing track.rpy" \
  --drivers 4 --training 0 --race 10 >>"$log"
# The results of the meeting as kervio-results writes them, for the export of the results.
mkdir -p "$out/results"
"$tools/kervio-results" "$out/replays/meeting.rpy" --zem "$out/zem" --format csv >"$out/results/meeting.csv"
"$tools/kervio-results" "$out/replays/meeting.rpy" --zem "$out/zem" --format json >"$out/results/meeting.json"
