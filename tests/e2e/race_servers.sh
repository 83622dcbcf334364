# The race servers of the live scenarios: the project's demo race server (a Linux program, so
# started here and not by the driver) on free loopback ports, all serving the track "live" of the
# fixtures' Zem folder. Each kind is passed to kervio_e2e.exe as --race-server=KIND:PORT. Meant to
# be sourced by run.sh after scripts/wine_env.sh (poll_until); stop_race_servers ends them.
RACE_SERVER_PIDS=()
RACE_SERVER_ARGS=()

# start_race_server RACESERVER ZEM LOG_DIR KIND [raceserver options...]
start_race_server() {
  local server=$1 zem=$2 dir=$3 kind=$4 portFile pid
  shift 4
  portFile=$dir/$kind.port
  rm -f "$portFile"
  "$server" --zem "$zem" --track live --port 0 --port-file "$portFile" "$@" \
    >"$dir/$kind.log" 2>&1 </dev/null &
  pid=$!
  RACE_SERVER_PIDS+=("$pid")
  if ! poll_until "[[ -s $portFile ]] || ! kill -0 $pid 2>/dev/null" 100 || [[ ! -s $portFile ]]; then
    echo "race server $kind did not start (see $dir/$kind.log)" >&2
    return 1
  fi
  RACE_SERVER_ARGS+=("--race-server=$kind:$(tr -dc 0-9 <"$portFile")")
}

stop_race_servers() {
  local pid
  for pid in "${RACE_SERVER_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${RACE_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  RACE_SERVER_PIDS=()
}

# The hostile kinds (tests/e2e/live_hostile_test.cpp): one byte a second, 10 MB of junk, a Status
# code without a message, a frame that claims more than is sent (then quiet, or then closed), a
# reset inside a frame, a flood of 10,000 chat frames, and a listener that never answers a connect.
start_hostile_servers() {
  local server=$1 zem=$2 dir=$3
  local race=(--training 0 --race 900 --lap 20 --cars 12)
  start_race_server "$server" "$zem" "$dir" slow --name "E2E Slow" --chunk 1 --pause 1000 &&
    start_race_server "$server" "$zem" "$dir" junk --name "E2E Junk" --junk-bytes 10000000 &&
    start_race_server "$server" "$zem" "$dir" status4 --status 4 &&
    start_race_server "$server" "$zem" "$dir" overlong --name "E2E Overlong" --overlong &&
    start_race_server "$server" "$zem" "$dir" overlongclose --name "E2E Overlong" --overlong --close-after 4 &&
    start_race_server "$server" "$zem" "$dir" reset --name "E2E Reset" --reset-mid-frame 3 "${race[@]}" &&
    start_race_server "$server" "$zem" "$dir" flood --name "E2E Flood" --flood 10000 "${race[@]}" &&
    start_race_server "$server" "$zem" "$dir" stalled --stalled
}

# start_race_servers RACESERVER ZEM LOG_DIR: every kind the live scenarios use.
start_race_servers() {
  local server=$1 zem=$2 dir=$3 last
  mkdir -p "$dir"
  # A race from a standing start with fast laps: every car is on the map from the first message.
  local race=(--training 0 --race 900 --lap 20 --cars 12)
  start_race_server "$server" "$zem" "$dir" race --name "E2E Race" "${race[@]}" --max-clients 16 &&
    start_race_server "$server" "$zem" "$dir" locked --name "E2E Locked" --password secret "${race[@]}" &&
    start_race_server "$server" "$zem" "$dir" full --name "E2E Full" --max-clients 0 &&
    start_race_server "$server" "$zem" "$dir" notrack --name "E2E No Track" --missing-track &&
    start_race_server "$server" "$zem" "$dir" silent --silent &&
    start_race_server "$server" "$zem" "$dir" closing --name "E2E Closing" --close-after 6 "${race[@]}" &&
    start_hostile_servers "$server" "$zem" "$dir" &&
    start_race_server "$server" "$zem" "$dir" refused || return 1
  # "refused": a port that a server held a moment ago and that nothing listens on now.
  last=$(( ${#RACE_SERVER_PIDS[@]} - 1 ))
  kill "${RACE_SERVER_PIDS[$last]}" 2>/dev/null
  wait "${RACE_SERVER_PIDS[$last]}" 2>/dev/null
  unset "RACE_SERVER_PIDS[$last]"
  return 0
}
