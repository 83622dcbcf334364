#!/bin/bash
# Start-up figures of kervio.exe under Wine on a virtual display: for each of N runs (default 5),
# the time from CreateProcess until the main window's map area is painted on the screen, seen from
# outside by kervio_startup.exe, and the program's peak working set. Prints figures; asserts nothing.
# Usage: bench/startup.sh [RUNS]   (builds the cross preset first)
set -eu -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-5}
cmake --preset cross >/dev/null
cmake --build --preset cross -j "${JOBS:-2}" --target kervio kervio_startup >/dev/null

source scripts/wine_env.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kervio-bench.XXXXXX")
export WINEPREFIX=$work/prefix
cleanup() { wine_stop; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

xvfb_start 1280x1024x24 "$work/xvfb.log"
wine_prefix_init "$work/wineboot.log" persistent
# A stored Zem folder, so that start-up goes straight to the empty main window.
mkdir -p "$work/zem" && : >"$work/zem/zem.exe"
zem_win=$(wine_path "$work/zem")
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kervio]\r\n"Path2Zem"="%s"\r\n' \
  "${zem_win//\\/\\\\}" >"$work/settings.reg"
"$WINE" regedit /S "$(wine_path "$work/settings.reg")" </dev/null >"$work/regedit.log" 2>&1

rc=0
timeout --kill-after=10 600 "$WINE" "$root/build/cross/tests/e2e/kervio_startup.exe" \
  "--kervio=$(wine_path "$root/build/cross/src/kervio.exe")" "--runs=$runs" \
  >"$work/startup.out" 2>"$work/startup.err" </dev/null || rc=$?
cat "$work/startup.out"
grep -v 'Read access denied' "$work/startup.err" >&2 || true
exit $rc
