#!/bin/bash
# CPU used by kervio.exe under Wine on a virtual display: the user plus system time of the
# program's Wine process (from /proc/<pid>/stat) over a stretch of time, as a share of one core.
# The display server and the wineserver are shown beside it for context. Prints figures; asserts
# nothing.
# First the empty window (no race source), for scale, then in the same run:
#   replay (default): while it plays the demo replay in real time;
#   --live: while it watches a live race of the project's race server on 127.0.0.1 (16 cars, a
#           race from a standing start), joined through the connect dialog;
#   --live --record: the same, then the same race once more with "Record every live race" on, so
#           the two figures show what recording costs; prints the recorded files' sizes too.
#   --zoom: the replay three times: at the fitted view, zoomed in about 7.5x (+ pressed 9 times)
#           standing still, and zoomed in about 7.8x with the camera on the leader (C, which
#           zooms 4x, then + 3 times), each set up by kervio_demo.exe through keys and clicks.
# Usage: bench/replay_cpu.sh [--live [--record] | --zoom] [SECONDS]   (default 20; builds what it needs first)
#   PERF_DATA=FILE: also profiles the program's process with perf into FILE while measuring.
#   ROUNDS=N: measures the pair N times (the machine's other work makes single runs vary by a few
#             tenths of a percent) and ends with the median of each measurement.
#   KERVIO_EXES="A B ...": measures these builds of kervio.exe (each named kervio.exe) instead of
#             this tree's, the source once per build in every round, for comparisons.
set -eu -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=replay
if [[ ${1:-} == --live ]]; then mode=live; shift; fi
record=
if [[ $mode == live && ${1:-} == --record ]]; then record=1; shift; fi
zoom=
if [[ ${1:-} == --zoom ]]; then zoom=1; shift; fi
seconds=${1:-20}
cmake --preset cross >/dev/null
cmake --build --preset cross -j "${JOBS:-2}" --target kervio kervio_demo >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-2}" --target zemtrack zemreplay raceserver >/dev/null

source scripts/wine_env.sh
source scripts/live_track.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kervio-bench.XXXXXX")
export WINEPREFIX=$work/prefix
launcher_pid= server_pid=
cleanup() {
  if [[ -n $launcher_pid ]]; then kill "$launcher_pid" 2>/dev/null || true; fi
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  wine_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tools=$root/build/native/tools
if [[ $mode == replay ]]; then
  # The demo meeting: the demo circuit, 16 drivers, 2 minutes of training and 3 of race.
  "$tools/zemtrack" install "$work/zem" --track demo --preset demo --display "Demo Ring" >/dev/null
  "$tools/zemreplay" --zem "$work/zem" --track demo --out "$work/demo.rpy" --drivers 16 \
    --training 120 --race 180 >/dev/null
else
  # The live track and a race server on a free loopback port.
  install_live_track "$tools/zemtrack" "$work/zem" >/dev/null
  "$tools/raceserver" --zem "$work/zem" --track live --cars 16 --training 0 --race 900 --port 0 \
    --port-file "$work/server.port" >"$work/server.log" 2>&1 </dev/null &
  server_pid=$!
  poll_until "[[ -s $work/server.port ]]" 100 || { echo "replay_cpu: the race server did not start" >&2; exit 1; }
fi

xvfb_start 1280x1024x24 "$work/xvfb.log"
wine_prefix_init "$work/wineboot.log" persistent
zem_win=$(wine_path "$work/zem")
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kervio]\r\n"Path2Zem"="%s"\r\n' \
  "${zem_win//\\/\\\\}" >"$work/settings.reg"
"$WINE" regedit /S "$(wine_path "$work/settings.reg")" </dev/null >"$work/regedit.log" 2>&1

# "Record every live race" on (1) or off (0), into $work/recordings.
mkdir -p "$work/recordings"
record_every_race() {
  local folder_win
  folder_win=$(wine_path "$work/recordings")
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kervio]\r\n"RecordAll"=dword:%08x\r\n"RecordFolder"="%s"\r\n' \
    "$1" "${folder_win//\\/\\\\}" >"$work/record.reg"
  "$WINE" regedit /S "$(wine_path "$work/record.reg")" </dev/null >>"$work/regedit.log" 2>&1
}

# The Unix process of a Windows program of this prefix, by the program's name.
prefix_process() {
  local name=$1 p
  for p in /proc/[0-9]*; do
    tr "\0" "\n" 2>/dev/null <"$p/cmdline" | head -n 1 | grep -qi -- "$name" || continue
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}
# utime + stime in clock ticks (fields 14 and 15, counted after the closing parenthesis of the name).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# measure KEY LABEL SETTLE [kervio_demo options...]: runs $exe; the launcher opens the source and closes the
# program after the measurement; SETTLE seconds pass before it starts (the live cars show after
# the first motion message and the online delay).
measure() {
  local key=$1 label=$2 settle=$3 kervio_pid server k0 k1 x0 x1 s0 s1 t0 t1 hz
  shift 3
  rm -f "$work/launcher.out"
  timeout --kill-after=10 $((seconds + settle + 240)) "$WINE" "$root/build/cross/tests/e2e/kervio_demo.exe" \
    "--kervio=$(wine_path "$exe")" "$@" \
    --size=1000x760 "--seconds=$((seconds + settle + 4))" >"$work/launcher.out" 2>"$work/launcher.err" </dev/null &
  launcher_pid=$!
  poll_until "grep -qs '^playing:' '$work/launcher.out'" 1800 || {
    echo "replay_cpu: $label did not start" >&2
    cat "$work/launcher.out" >&2
    grep -v 'Read access denied' "$work/launcher.err" >&2 || true
    exit 1
  }
  kervio_pid=$(prefix_process 'kervio\.exe') || { echo "replay_cpu: kervio.exe process not found" >&2; exit 1; }
  server=$(prefix_process 'wineserver') || server=
  sleep "$settle"
  echo "replay_cpu: measuring pid $kervio_pid ($(sed -n 's/^playing: //p' "$work/launcher.out"))$(sed -n 's/^camera: /, camera /p' "$work/launcher.out")"
  hz=$(getconf CLK_TCK)
  k0=$(cpu_ticks "$kervio_pid"); x0=$(cpu_ticks "$XVFB_PID")
  s0=0; [[ -n $server ]] && s0=$(cpu_ticks "$server")
  t0=$(date +%s.%N)
  if [[ -n ${PERF_DATA:-} ]]; then
    # Profile the program's process over the same stretch (the figures then include perf's cost).
    perf record -q -F 499 -g -p "$kervio_pid" -o "$PERF_DATA" -- sleep "$seconds" >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  k1=$(cpu_ticks "$kervio_pid"); x1=$(cpu_ticks "$XVFB_PID")
  s1=0; [[ -n $server ]] && s1=$(cpu_ticks "$server")
  t1=$(date +%s.%N)
  awk -v k=$((k1 - k0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v label="$label" 'BEGIN {
    wall = t1 - t0
    printf "replay_cpu: %.1f s of %s (10 ms timer)\n", wall, label
    printf "  kervio.exe   %6.2f %% of one core (%d ticks of 1/%d s)\n", 100 * k / hz / wall, k, hz
    printf "  wineserver   %6.2f %% of one core\n", 100 * s / hz / wall
    printf "  Xvfb         %6.2f %% of one core\n", 100 * x / hz / wall
  }'
  awk -v k=$((k1 - k0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f\n", 100 * k / hz / (t1 - t0) }' \
    >>"$work/figures.$key"
  wait "$launcher_pid" || echo "replay_cpu: the launcher reported a failure" >&2
  launcher_pid=
}

read -r -a exes <<<"${KERVIO_EXES:-$root/build/cross/src/kervio.exe}"
for ((round = 1; round <= ${ROUNDS:-1}; round++)); do
  # The empty window first, in the same run, for scale.
  exe=${exes[0]}
  measure empty "the empty window (no race source)" 0
  for ((e = 0; e < ${#exes[@]}; e++)); do
    exe=${exes[e]}
    (( ${#exes[@]} == 1 )) || echo "replay_cpu: build $((e + 1)): $exe"
    if [[ $mode == replay ]]; then
      measure "source$e" "real-time playback of the demo replay (16 cars)" 0 "--replay=$(wine_path "$work/demo.rpy")"
      if [[ -n $zoom ]]; then
        measure "zoomed$e" "the demo replay zoomed in 7.5x, no camera" 1 "--replay=$(wine_path "$work/demo.rpy")" \
          --zoom-in=9
        measure "camera$e" "the demo replay zoomed in 7.8x, the camera on the leader" 1 \
          "--replay=$(wine_path "$work/demo.rpy")" --camera --zoom-in=3
      fi
    else
      measure "source$e" "a live race of 16 cars on 127.0.0.1" 5 "--connect=127.0.0.1:$(tr -dc 0-9 <"$work/server.port")"
      if [[ -n $record ]]; then
        record_every_race 1
        measure "record$e" "the same live race recorded into a file" 5 \
          "--connect=127.0.0.1:$(tr -dc 0-9 <"$work/server.port")"
        record_every_race 0
      fi
    fi
  done
done
if [[ -n $record ]]; then
  # Each recording ran for the settle time, the measurement and the launcher's last seconds.
  for f in "$work/recordings"/*.rpy; do
    [[ -e $f ]] || { echo "replay_cpu: nothing was recorded" >&2; break; }
    awk -v bytes="$(stat -c %s "$f")" -v s=$((seconds + 9)) -v name="$(basename "$f")" 'BEGIN {
      printf "replay_cpu: recorded %s: %d bytes, about %.0f bytes per car-minute (16 cars, about %d s)\n",
        name, bytes, bytes / 16 / (s / 60), s }'
  done
fi
if (( ${ROUNDS:-1} > 1 )); then
  median() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  echo "replay_cpu: medians over $ROUNDS rounds of kervio.exe, % of one core:"
  echo "  the empty window   $(median "$work/figures.empty")   (each round: $(paste -sd' ' "$work/figures.empty"))"
  for ((e = 0; e < ${#exes[@]}; e++)); do
    echo "  $mode, build $((e + 1))   $(median "$work/figures.source$e")   (each round: $(paste -sd' ' "$work/figures.source$e"))"
    [[ -z $record ]] ||
      echo "  recorded, build $((e + 1))   $(median "$work/figures.record$e")   (each round: $(paste -sd' ' "$work/figures.record$e"))"
    for view in zoomed camera; do
      [[ -s $work/figures.$view$e ]] || continue
      echo "  $view, build $((e + 1))   $(median "$work/figures.$view$e")   (each round: $(paste -sd' ' "$work/figures.$view$e"))"
    done
  done
fi
