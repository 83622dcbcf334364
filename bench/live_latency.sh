#!/bin/bash
# How long a live car position takes from the race server to the screen, end to end: the project's
# race server on 127.0.0.1 logs the wall-clock time at which it wrote each motion message; kervio.exe
# under Wine joins it through the connect dialog; the launcher copies the map area from the screen
# as fast as it can and logs the wall-clock time of every copy that differs from the one before.
#
# A motion message brings eight samples; the first falls due 25 ms before the message's arrival
# (its stamp plus the clock offset plus 100, minus 125) and is shown once the online delay has also
# passed. So the first move a message causes should appear at its send time + delay - 25 ms, plus
# what the program adds: the 10 ms timer, the paint, the window system. The figures are
#   send -> move - delay: the first screen change after a message's due time, minus its send time
#                         and the online delay (the budget is 20 ms);
#   after nominal due:    the same change minus (send time - 25 ms + delay), the due time the
#                         first sample would have if the server sent exactly on the second and
#                         the receive thread decoded at once; the server's 20 ms loop and the
#                         receive thread's 10 ms sleeps between frames move the real one by
#                         up to 20 ms, and the program averages its clock offset over them.
# Each copy of the screen takes a few milliseconds; a change is timed at the end of the copy that
# first shows it, so every figure is late by at most one copy (printed). Prints figures; asserts
# nothing.
# Usage: bench/live_latency.sh [SECONDS] [DELAY_SETTING 1..5]   (default 30 s, setting 2 = 1000 ms)
set -eu -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-30}
setting=${2:-2}
[[ $setting =~ ^[1-5]$ ]] || { echo "live_latency: the delay setting is 1 to 5" >&2; exit 2; }
delay_ms=$(( (setting - 1) * 1000 ))
cmake --preset cross >/dev/null
cmake --build --preset cross -j "${JOBS:-2}" --target kervio kervio_demo >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-2}" --target zemtrack raceserver >/dev/null

source scripts/wine_env.sh
source scripts/live_track.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/kervio-latency.XXXXXX")
export WINEPREFIX=$work/prefix
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  wine_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

tools=$root/build/native/tools
install_live_track "$tools/zemtrack" "$work/zem" >/dev/null
"$tools/raceserver" --zem "$work/zem" --track live --cars 16 --training 0 --race 900 --port 0 \
  --port-file "$work/server.port" --motion-log "$work/sent.txt" >"$work/server.log" 2>&1 </dev/null &
server_pid=$!
poll_until "[[ -s $work/server.port ]]" 100 || { echo "live_latency: the race server did not start" >&2; exit 1; }

xvfb_start 1280x1024x24 "$work/xvfb.log"
wine_prefix_init "$work/wineboot.log" persistent
zem_win=$(wine_path "$work/zem")
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kervio]\r\n"Path2Zem"="%s"\r\n"OnlineDelay"=dword:%08x\r\n' \
  "${zem_win//\\/\\\\}" "$setting" >"$work/settings.reg"
"$WINE" regedit /S "$(wine_path "$work/settings.reg")" </dev/null >"$work/regedit.log" 2>&1

# The first seconds are left out: the cars show after the first message and the online delay.
settle=$(( delay_ms / 1000 + 4 ))
timeout --kill-after=10 $((seconds + settle + 120)) "$WINE" "$root/build/cross/tests/e2e/kervio_demo.exe" \
  "--kervio=$(wine_path "$root/build/cross/src/kervio.exe")" \
  "--connect=127.0.0.1:$(tr -dc 0-9 <"$work/server.port")" --size=1000x760 \
  "--seconds=$((seconds + settle))" "--watch=$(wine_path "$work/changes.txt")" \
  >"$work/launcher.out" 2>"$work/launcher.err" </dev/null || {
  echo "live_latency: the launcher failed" >&2
  cat "$work/launcher.out" >&2
  grep -v 'Read access denied' "$work/launcher.err" >&2 || true
  exit 1
}
grep '^watch:' "$work/launcher.out" | sed 's/^/live_latency: /'

# Pairs each message (after the settling time) with the first screen change at or after its first
# sample's due time less 30 ms (a move can come a little early: the due time rests on the clock
# offset, which the program averages over many messages).
awk -v delay="$delay_ms" -v settle="$settle" '
  FNR == NR { change[++changes] = $2 / 1000.0; next }
  { sent[++messages] = $1 / 1000.0 }
  END {
    if (changes == 0 || messages == 0) { print "live_latency: no changes or no messages"; exit 1 }
    from = change[1] + settle * 1000
    j = 1
    for (i = 1; i <= messages; ++i) {
      due = sent[i] + delay - 25
      if (due < from || due > change[changes]) continue
      while (j <= changes && change[j] < due - 30) ++j
      if (j > changes) break
      d = change[j] - sent[i] - delay
      lag[++n] = d
      behind[n] = change[j] - due
    }
    if (n == 0) { print "live_latency: no message could be paired"; exit 1 }
    # Sorted copies for the percentiles.
    for (i = 1; i <= n; ++i) { a[i] = lag[i]; b[i] = behind[i] }
    for (i = 2; i <= n; ++i) for (k = i; k > 1 && a[k] < a[k - 1]; --k) { t = a[k]; a[k] = a[k - 1]; a[k - 1] = t }
    for (i = 2; i <= n; ++i) for (k = i; k > 1 && b[k] < b[k - 1]; --k) { t = b[k]; b[k] = b[k - 1]; b[k - 1] = t }
    p95 = int(0.95 * n + 0.5); if (p95 < 1) p95 = 1
    printf "live_latency: %d motion messages, online delay %d ms\n", n, delay
    printf "  send -> move - delay  min %6.1f  median %6.1f  p95 %6.1f  max %6.1f ms\n", a[1], a[int((n + 1) / 2)], a[p95], a[n]
    printf "  after nominal due     min %6.1f  median %6.1f  p95 %6.1f  max %6.1f ms\n", b[1], b[int((n + 1) / 2)], b[p95], b[n]
  }' "$work/changes.txt" "$work/sent.txt"
