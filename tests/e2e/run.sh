#!/bin/bash
# Runs the end-to-end tests: kervio_e2e.exe drives kervio.exe under Wine on a virtual display.
# Each part of a run has its own Wine prefix with one persistent wineserver, its own display, its
# own copy of the fixtures and its own servers on free ports; output goes through files (Wine's
# children inherit pipes and could keep a pipe open), and everything is stopped on every exit path.
# With E2E_SHARDS=N the tests are split over N parts side by side (GoogleTest sharding); the tests
# matched by tests/e2e/alone_tests.txt then run in one more part alone. Each part's output is kept
# in CROSS_BUILD_DIR/e2e-logs/.
# Usage: [E2E_SHARDS=N] tests/e2e/run.sh [CROSS_BUILD_DIR] [extra kervio_e2e arguments, e.g. --gtest_filter=...]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/cross}" && pwd) || exit 2
shift $(( $# > 0 ? 1 : 0 ))
source "$root/scripts/wine_env.sh"
source "$root/tests/e2e/race_servers.sh"

driver=$build/tests/e2e/kervio_e2e.exe
kervio=$build/src/kervio.exe
for f in "$driver" "$kervio" "$build/tests/e2e/kvhook.dll"; do
  [[ -f $f ]] || { echo "run.sh: missing $f (build the cross preset first)" >&2; exit 2; }
done
shots=${KERVIO_SCREENSHOTS:-$build/e2e-screenshots}
mkdir -p "$shots"

if [[ -z ${E2E_PART:-} ]]; then
  source "$root/tests/e2e/parts.sh"
  run_parts "$@"
  exit $?
fi

# One part, in the folder E2E_PART: its copy of the fixtures (E2E_FIXTURES) or fixtures written
# here, its copy of a ready prefix (E2E_PREFIX_TEMPLATE) or a prefix made here.
work=$E2E_PART
mkdir -p "$work"
export WINEPREFIX=$work/prefix
DRIVER_PID=

cleanup() {
  if [[ -n $DRIVER_PID ]]; then kill "$DRIVER_PID" 2>/dev/null; wait "$DRIVER_PID" 2>/dev/null; fi
  stop_race_servers
  stop_discovery_servers
  wine_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Zem folder and replays for the replay scenarios, written by the project's native tools.
if [[ -n ${E2E_FIXTURES:-} ]]; then
  cp -a "$E2E_FIXTURES" "$work/fixtures" || { echo "run.sh: cannot copy the fixtures" >&2; exit 1; }
else
  bash "$root/tests/e2e/make_fixtures.sh" "$work/fixtures" || { echo "run.sh: cannot write the fixtures" >&2; exit 1; }
fi
# Race servers on 127.0.0.1 for the live scenarios, serving the track of the fixtures' Zem folder.
start_race_servers "$root/build/native/tools/raceserver" "$work/fixtures/zem" "$work/servers" ||
  { echo "run.sh: cannot start the race servers" >&2; exit 1; }

# Server discovery: a demo race server and a demo list server naming it (and two servers that are
# only listed), on free loopback ports; the ports go to the driver as fixtures/discovery/*.port.
DISCOVERY_PIDS=()
start_discovery_servers() {
  local tools=$root/build/native/tools dir=$work/fixtures/discovery
  if [[ ! -x $tools/raceserver || ! -x $tools/listserver ]]; then
    (cd "$root" && cmake --build --preset native -j "${JOBS:-2}" --target raceserver listserver >/dev/null) || return 1
  fi
  mkdir -p "$dir"
  "$tools/raceserver" --zem "$work/fixtures/zem" --track demo --name "Disco Race" --password disco \
    --port 0 --port-file "$dir/raceserver.port" --duration 3600 >"$dir/raceserver.log" 2>&1 </dev/null &
  DISCOVERY_PIDS+=($!)
  poll_until "[[ -s $dir/raceserver.port ]]" 300 || return 1
  "$tools/listserver" --server "beta,demo,127.0.0.1,1" --server "Alpha,gone,127.0.0.1,1" \
    --server "Disco Race,demo,127.0.0.1,$(tr -dc 0-9 <"$dir/raceserver.port")" \
    --port 0 --port-file "$dir/listserver.port" --duration 3600 >"$dir/listserver.log" 2>&1 </dev/null &
  DISCOVERY_PIDS+=($!)
  poll_until "[[ -s $dir/listserver.port ]]" 300 || return 1
  # A list server that takes the request and never answers.
  "$tools/listserver" --silent --port 0 --port-file "$dir/silentlist.port" --duration 3600 \
    >"$dir/silentlist.log" 2>&1 </dev/null &
  DISCOVERY_PIDS+=($!)
  poll_until "[[ -s $dir/silentlist.port ]]" 300
}
stop_discovery_servers() {
  (( ${#DISCOVERY_PIDS[@]} )) || return 0
  kill "${DISCOVERY_PIDS[@]}" 2>/dev/null
  wait "${DISCOVERY_PIDS[@]}" 2>/dev/null
  DISCOVERY_PIDS=()
}
start_discovery_servers || { echo "run.sh: cannot start the discovery servers" >&2; exit 1; }

xvfb_start 1280x1024x24 "$work/xvfb.log" || exit 1
if [[ -n ${E2E_PREFIX_TEMPLATE:-} ]]; then
  cp -a "$E2E_PREFIX_TEMPLATE" "$WINEPREFIX" || { echo "run.sh: cannot copy the Wine prefix" >&2; exit 1; }
fi
wine_prefix_init "$work/wineboot.log" persistent || exit 1

# A part at another DPI (E2E_DPI, from parts.sh): Wine's desktop reads "LogPixels" when its session
# starts, so the value is set and the session started again before the driver runs.
if [[ -n ${E2E_DPI:-} ]]; then
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$E2E_DPI" /f \
    </dev/null >>"$work/wineboot.log" 2>&1
  timeout 60 "$WINESERVER" -k </dev/null >/dev/null 2>&1
  timeout 60 "$WINESERVER" -w </dev/null >/dev/null 2>&1
  "$WINESERVER" -p </dev/null >>"$work/wineboot.log" 2>&1
  set -- "$@" "--dpi=$E2E_DPI"
fi

echo "e2e: display $DISPLAY, prefix $WINEPREFIX, screenshots in $shots"
rc=0
# In the background and waited for, so that a TERM from the caller is acted on at once.
timeout --kill-after=15 "${E2E_TIMEOUT:-1500}" "$WINE" "$driver" \
  "--kervio=$(wine_path "$kervio")" "--screenshots=$(wine_path "$shots")" \
  "--fixtures=$(wine_path "$work/fixtures")" "${RACE_SERVER_ARGS[@]}" "$@" \
  >"$work/e2e.out" 2>"$work/e2e.err" </dev/null &
DRIVER_PID=$!
wait "$DRIVER_PID" || rc=$?
DRIVER_PID=
cat "$work/e2e.out"

# Wine's diagnostics are off (WINEDEBUG=-all); what remains on stderr is the driver's and crash
# backtraces, less Wine's note that the Z: drive has no volume label.
grep -a -v -e '^\s*$' -e 'Read access denied for device' "$work/e2e.err" >&2 || true
if [[ $rc == 124 || $rc == 137 ]]; then echo "e2e: timed out" >&2; fi
exit $rc
