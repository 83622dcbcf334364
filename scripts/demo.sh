#!/bin/bash
# Builds kervio.exe and runs it under Wine with a Wine prefix and a Zem folder of its own.
# With a display ($DISPLAY) the program opens as a window and the script returns when it is closed.
# Without one it runs on a virtual display, saves a screenshot of the main window, prints the
# screenshot's path and ends the program. Safe to run again: the prefix is made only once.
# Usage: scripts/demo.sh [live | camera]   (live: joins the demo race server through the connect
# dialog and opens the chat window, instead of playing the demo replay; camera: plays the demo
# replay, follows the leader, switches "Camera follows" on and zooms in further, by clicks and keys
# as a person would, so the map rides with that car with the overview inset in its corner)
set -eu -o pipefail
mode=${1:-replay}
[[ $mode == replay || $mode == live || $mode == camera ]] || {
  echo "usage: scripts/demo.sh [live | camera]" >&2
  exit 2
}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset cross >/dev/null
cmake --build --preset cross -j "${JOBS:-2}" --target kervio kervio_demo
# The project's own writers of Zem installations and replays run natively.
cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-2}" --target zemtrack zemreplay raceserver

source scripts/wine_env.sh
demo=$root/build/demo
export WINEPREFIX=$root/build/demo-prefix
zem=$root/build/demo-zem
mkdir -p "$demo" "$zem"

# The demo Zem installation. zem.exe only marks the folder; the program never runs it.
: >"$zem/zem.exe"
# --- demo race data -------------------------------------------------------------------------
# A circuit with left and right curves, and a short meeting on it: 1 minute of training and
# 3 minutes of race with 16 drivers. The cars leave the pits within the first quarter of the
# training, so the picture taken 15 seconds in shows most of them on the track.
tools=$root/build/native/tools
"$tools/zemtrack" install "$zem" --track demo --preset demo --display "Demo Ring" \
  --short "Demo" >"$demo/zemtrack.log"
replay=$demo/demo.rpy
"$tools/zemreplay" --zem "$zem" --track demo --out "$replay" --drivers 16 \
  --training 60 --race 180 >"$demo/zemreplay.log"
# The live demo: a track at the size of a real circuit (2.7 million track units, a road 12,000
# wide), because live positions travel in steps of 512 race-data units, and the project's race
# server streaming a meeting on it to 127.0.0.1 only. Join it with the connect dialog.
source scripts/live_track.sh
install_live_track "$tools/zemtrack" "$zem" >>"$demo/zemtrack.log"
server_port=${RACESERVER_PORT:-32001}
rm -f "$demo/raceserver.port"
"$tools/raceserver" --zem "$zem" --track live --cars 16 --port "$server_port" \
  --port-file "$demo/raceserver.port" --name "Kervio Demo" >"$demo/raceserver.log" 2>&1 &
server_pid=$!
# --------------------------------------------------------------------------------------------

started_display=
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  if [[ -n $started_display ]]; then wine_stop; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 50); do [[ -s $demo/raceserver.port ]] && break; sleep 0.1; done
if [[ -s $demo/raceserver.port ]]; then
  echo "demo: race server \"Kervio Demo\" on 127.0.0.1:$(cat "$demo/raceserver.port") (track live)"
elif [[ $mode == live ]]; then
  echo "demo: the race server did not start (see $demo/raceserver.log)" >&2
  exit 1
else
  echo "demo: the race server did not start (see $demo/raceserver.log); the replay demo goes on" >&2
fi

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
# On the virtual display there is no window manager: Wine then draws the title bars itself, so
# that the picture shows the window's title.
# On a real display the window manager decorates the windows again (the prefix is reused).
managed=Y
[[ -z $started_display ]] || managed=N
printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="%s"\r\n' "$managed" \
  >>"$demo/settings.reg"
"$WINE" regedit /S "$(wine_path "$demo/settings.reg")" </dev/null >>"$demo/wine.log" 2>&1

exe=$root/build/cross/src/kervio.exe
# The replay is opened as a person would: kervio_demo.exe starts the program and picks the file in
# its "Load Replay" dialog (the command line opens no replays).
launcher=$root/build/cross/tests/e2e/kervio_demo.exe
# Live: the launcher joins the race server through the connect dialog and puts the chat window
# beside the main window. Each viewer gets its own meeting from the moment it joins, starting with
# training, whose cars leave the pits within its first quarter: the picture is taken 25 s in.
if [[ $mode == live ]]; then
  launch=("$WINE" "$launcher" "--kervio=$(wine_path "$exe")" "--connect=127.0.0.1:$(tr -dc 0-9 <"$demo/raceserver.port")"
    --chat --size=860x720)
  seconds=25 shot=$demo/kervio-live.png what="the live race of \"Kervio Demo\""
elif [[ $mode == camera ]]; then
  # The leader is followed once the standings list a driver (after the first timed lap), the camera
  # zooms 4x and + three times more make about 8x; the picture is taken 6 seconds later.
  launch=("$WINE" "$launcher" "--kervio=$(wine_path "$exe")" "--replay=$(wine_path "$replay")" --size=1000x760
    --camera --zoom-in=3)
  seconds=6 shot=$demo/kervio-camera.png what="$replay, the camera on the leader"
else
  launch=("$WINE" "$launcher" "--kervio=$(wine_path "$exe")" "--replay=$(wine_path "$replay")" --size=1000x760)
  seconds=15 shot=$demo/kervio-main-window.png what=$replay
fi
if [[ -z $started_display ]]; then
  echo "demo: starting kervio.exe on $DISPLAY with $what (close its window to end)"
  "${launch[@]}" </dev/null >>"$demo/wine.log" 2>&1
  exit 0
fi

# Without a display: about 15 seconds of playback (25 of the live race, 6 once the camera rides),
# then a picture of the main window (and the chat window beside it).
rm -f "$shot"
timeout --kill-after=10 300 "${launch[@]}" "--seconds=$seconds" "--screenshot=$(wine_path "$shot")" \
  </dev/null >"$demo/launcher.out" 2>>"$demo/wine.log" || {
  cat "$demo/launcher.out"
  echo "demo: kervio_demo.exe failed (see $demo/wine.log)" >&2
  exit 1
}
grep -v '^screenshot:' "$demo/launcher.out" | sed 's/^/demo: /'
[[ -s $shot ]] || { echo "demo: no screenshot was saved" >&2; exit 1; }
if [[ $mode == live ]]; then
  echo "demo: screenshot of the live race and the chat window: $shot"
elif [[ $mode == camera ]]; then
  echo "demo: screenshot of the map riding with the leader: $shot"
else
  echo "demo: screenshot of the main window: $shot"
fi
