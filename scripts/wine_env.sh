# Shared by the scripts that run Windows programs: the Wine loader, a virtual display on a free
# number, a Wine prefix made once, and stopping both again. Meant to be sourced.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# Wine writes file names as Unix bytes in the locale's character set: under the C locale (a
# minimal machine with no LANG set) no name outside ASCII could be created or opened. UTF-8 then.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then export LC_ALL=C.UTF-8; fi
# No Mono or Gecko installer prompts while the prefix is made: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
XVFB_PID=
WMSTATE_PID=
# tools/wmstate of the native build: WM_STATE for the windows on the display (see wmstate_start).
WMSTATE=${KERVIO_WMSTATE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/native/tools/wmstate}

# The Windows path (Z:\...) of a Unix path.
wine_path() {
  local p
  p=$(readlink -f "$1")
  echo "Z:${p//\//\\}"
}

# Polls (up to $2 tenths of a second) until the command "$1" succeeds.
poll_until() {
  local i
  for ((i = 0; i < $2; i++)); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on a display number that Xvfb itself finds free (-displayfd: it writes the number
# once it accepts connections, so parallel runs cannot pick the same one) and exports DISPLAY.
xvfb_start() {
  local geometry=$1 log=$2 numberFile
  numberFile=$(mktemp "${TMPDIR:-/tmp}/kervio-display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$numberFile" >"$log" 2>&1 </dev/null &
  XVFB_PID=$!
  if poll_until "[[ -s $numberFile ]] || ! kill -0 $XVFB_PID 2>/dev/null" 200 && [[ -s $numberFile ]]; then
    export DISPLAY=:$(tr -dc 0-9 <"$numberFile")
    rm -f "$numberFile"
    wmstate_start "$log"
    return 0
  fi
  rm -f "$numberFile"
  kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
  echo "cannot start Xvfb (see $log)" >&2
  return 1
}

# Xvfb runs no window manager, and Wine's X11 driver waits 2 s for one whenever it hides a window
# with a caption (every dialog that closes), its window thread answering nothing meanwhile.
# tools/wmstate does the one part of a window manager's work that this waits for (WM_STATE) and
# draws, moves and focuses nothing. Without it everything still runs, only dialogs close slowly.
wmstate_start() {
  local log=$1 ready
  if [[ ! -x $WMSTATE ]]; then
    echo "no $WMSTATE (build the native tools): dialogs take 2 s to close" >&2
    return 0
  fi
  ready=$(mktemp "${TMPDIR:-/tmp}/kervio-wmstate.XXXXXX")
  rm -f "$ready"
  "$WMSTATE" --ready-file "$ready" >>"$log" 2>&1 </dev/null &
  WMSTATE_PID=$!
  poll_until "[[ -s $ready ]] || ! kill -0 $WMSTATE_PID 2>/dev/null" 100
  [[ -s $ready ]] || echo "wmstate did not start (see $log): dialogs take 2 s to close" >&2
  rm -f "$ready"
  return 0
}

# Makes the prefix $WINEPREFIX if it is not there yet. With "persistent" as $2, one wineserver
# stays up for the prefix until wine_stop (the tests' setting: no restarts between programs).
wine_prefix_init() {
  local log=$1
  mkdir -p "$WINEPREFIX"
  if [[ ${2:-} == persistent ]]; then
    "$WINESERVER" -p </dev/null >>"$log" 2>&1
  fi
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    "$WINE" wineboot -i </dev/null >>"$log" 2>&1 || { echo "wineboot failed (see $log)" >&2; return 1; }
    # A crashing program gets a backtrace on stderr and ends, instead of a crash dialog that
    # would wait for a click that never comes.
    "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >>"$log" 2>&1
  fi
  # wineboot returns before the registry is flushed; the persistent server keeps it anyway.
  return 0
}

# Ends every Wine process of the prefix and the display this script started.
wine_stop() {
  if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then
    timeout 30 "$WINESERVER" -k </dev/null >/dev/null 2>&1
    timeout 30 "$WINESERVER" -w </dev/null >/dev/null 2>&1
  fi
  if [[ -n $WMSTATE_PID ]]; then
    kill "$WMSTATE_PID" 2>/dev/null
    wait "$WMSTATE_PID" 2>/dev/null
    WMSTATE_PID=
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
  fi
}
