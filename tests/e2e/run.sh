#!/bin/bash
# Runs the end-to-end tests: kervio_e2e.exe drives kervio.exe under Wine on a virtual display.
# One fresh Wine prefix per run, one persistent wineserver for it, output through files (Wine's
# children inherit pipes and could keep a pipe open), and everything stopped on every exit path.
# Usage: tests/e2e/run.sh [CROSS_BUILD_DIR] [extra kervio_e2e arguments, e.g. --gtest_filter=...]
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
work=$(mktemp -d "${TMPDIR:-/tmp}/kervio-e2e.XXXXXX")
export WINEPREFIX=$work/prefix

cleanup() {
  stop_race_servers
  stop_discovery_servers
  wine_stop
  [[ -n ${KEEP_E2E_WORK:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Zem folder and replays for the replay scenarios, written by the project's native tools.
bash "$root/tests/e2e/make_fixtures.sh" "$work/fixtures" || { echo "run.sh: cannot write the fixtures" >&2; exit 1; }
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
wine_prefix_init "$work/wineboot.log" persistent || exit 1

# The zip to hand out, made by cpack from this build and unpacked where a user might put it: in a
# folder whose name holds a space and a letter outside ASCII (package_test.cpp runs it there).
make_package() {
  local unpacked=$work/unpacked zip
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || return 1
  zip=$(ls "$work/package"/kervio-*-win64.zip 2>/dev/null | head -n 1)
  [[ -n $zip ]] || return 1
  mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip") || return 1
  mkdir -p "$WINEPREFIX/drive_c/Program Files/Kervio Ø" &&
    cp -a "$unpacked"/kervio-*-win64/. "$WINEPREFIX/drive_c/Program Files/Kervio Ø/"
}
make_package || echo "run.sh: cannot make or unpack the package (see $work/cpack.log)" >&2

echo "e2e: display $DISPLAY, prefix $WINEPREFIX, screenshots in $shots"
rc=0
timeout --kill-after=15 "${E2E_TIMEOUT:-1500}" "$WINE" "$driver" \
  "--kervio=$(wine_path "$kervio")" "--screenshots=$(wine_path "$shots")" \
  "--fixtures=$(wine_path "$work/fixtures")" "${RACE_SERVER_ARGS[@]}" "$@" \
  >"$work/e2e.out" 2>"$work/e2e.err" </dev/null || rc=$?
cat "$work/e2e.out"

# The DPI scenario once more at 120, 144 and 192 DPI, each in a Wine session of its own: Wine's
# desktop reads "LogPixels" when it starts, so every program of one session has the same DPI.
# Skipped when a --gtest_filter leaves the scenario out.
dpi_wanted=1
for a in "$@"; do [[ $a == --gtest_filter=* && $a != *Dpi* ]] && dpi_wanted=0; done
if (( dpi_wanted && rc == 0 )); then
  "$WINESERVER" -k </dev/null >/dev/null 2>&1
  for dpi in 120 144 192; do
    export WINEPREFIX=$work/prefix-$dpi
    wine_prefix_init "$work/wineboot-$dpi.log" persistent || { rc=1; break; }
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      </dev/null >>"$work/wineboot-$dpi.log" 2>&1
    # The session starts again with the new value.
    timeout 60 "$WINESERVER" -k </dev/null >/dev/null 2>&1
    timeout 60 "$WINESERVER" -w </dev/null >/dev/null 2>&1
    "$WINESERVER" -p </dev/null >>"$work/wineboot-$dpi.log" 2>&1
    echo "e2e: $dpi DPI, prefix $WINEPREFIX"
    timeout --kill-after=15 300 "$WINE" "$driver" \
      "--kervio=$(wine_path "$kervio")" "--screenshots=$(wine_path "$shots")" \
      "--fixtures=$(wine_path "$work/fixtures")" "${RACE_SERVER_ARGS[@]}" "--dpi=$dpi" \
      --gtest_filter='Dpi.*' >"$work/e2e-$dpi.out" 2>"$work/e2e-$dpi.err" </dev/null || rc=$?
    cat "$work/e2e-$dpi.out"
    grep -a -v -e '^\s*$' -e 'Read access denied for device' "$work/e2e-$dpi.err" >&2 || true
    timeout 60 "$WINESERVER" -k </dev/null >/dev/null 2>&1
    (( rc == 0 )) || break
  done
fi
# Wine's diagnostics are off (WINEDEBUG=-all); what remains on stderr is the driver's and crash
# backtraces, less Wine's note that the Z: drive has no volume label.
grep -a -v -e '^\s*$' -e 'Read access denied for device' "$work/e2e.err" >&2 || true
if [[ $rc == 124 || $rc == 137 ]]; then echo "e2e: timed out" >&2; fi
exit $rc
