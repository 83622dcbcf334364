#!/bin/bash
# Builds kervio.exe and runs it under Wine with a Wine prefix and a Zem folder of its own.
# With a display ($DISPLAY) the program opens as a window and the script returns when it is closed.
# Without one it runs on a virtual display, saves a screenshot of the main window, prints the
# screenshot's path and ends the program. Safe to run again: the prefix is made only once.
set -eu -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset cross >/dev/null
cmake --build --preset cross -j "${JOBS:-2}" --target kervio

source scripts/wine_env.sh
demo=$root/build/demo
export WINEPREFIX=$root/build/demo-prefix
zem=$root/build/demo-zem
mkdir -p "$demo" "$zem"

# The demo Zem installation. zem.exe only marks the folder; the program never runs it.
: >"$zem/zem.exe"
# --- demo race data -------------------------------------------------------------------------
# Place for the project's own writers: a demo track under "$zem/tracks/" and a demo replay
# under "$demo/" are written here once those tools exist.
# --------------------------------------------------------------------------------------------

started_display=
cleanup() {
  if [[ -n $started_display ]]; then wine_stop; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [[ -z ${DISPLAY:-} ]]; then
  xvfb_start 1280x1024x24 "$demo/xvfb.log"
  started_display=1
fi
if [[ -n $started_display ]]; then
  wine_prefix_init "$demo/wineboot.log" persistent
else
  wine_prefix_init "$demo/wineboot.log"
fi

# "Path2Zem" names the demo Zem folder, so the program starts without asking for it.
zem_win=$(wine_path "$zem")
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kervio]\r\n"Path2Zem"="%s"\r\n' \
  "${zem_win//\\/\\\\}" >"$demo/settings.reg"
"$WINE" regedit /S "$(wine_path "$demo/settings.reg")" </dev/null >>"$demo/wine.log" 2>&1

exe=$root/build/cross/src/kervio.exe
if [[ -z $started_display ]]; then
  echo "demo: starting kervio.exe on $DISPLAY (close its window to end)"
  "$WINE" "$exe" </dev/null >>"$demo/wine.log" 2>&1
  exit 0
fi

"$WINE" "$exe" </dev/null >>"$demo/wine.log" 2>&1 &
window=
find_window() { window=$(xdotool search --onlyvisible --name '^Kervio' 2>/dev/null | head -n 1); [[ -n $window ]]; }
poll_until find_window 300 || { echo "demo: the main window did not appear (see $demo/wine.log)" >&2; exit 1; }
shot=$demo/kervio-main-window.png
# The program paints in its own time: take pictures until the window is no longer mostly black.
painted() {
  import -window "$window" "$shot" 2>/dev/null &&
    [[ $(convert "$shot" -format '%[fx:mean>0.3]' info: 2>/dev/null) == 1 ]]
}
poll_until painted 100 || echo "demo: the window still looks unpainted" >&2
echo "demo: screenshot of the main window: $shot"
