# The parts of an end-to-end run, sourced by tests/e2e/run.sh (after scripts/wine_env.sh, with
# $root, $build and $driver set). The fixtures and one Wine prefix are made once; each part then
# runs tests/e2e/run.sh again with E2E_PART set, on copies of both, its own display and its own
# servers. E2E_SHARDS=N parts share the tests by GoogleTest sharding (GTEST_TOTAL_SHARDS,
# GTEST_SHARD_INDEX) side by side; the tests that tests/e2e/alone_tests.txt matches run afterwards
# in a part of their own with nothing beside it. E2E_PARTS=shards or E2E_PARTS=alone runs only
# those (scripts/test.sh runs the alone part once nothing else runs on the machine). The shards
# also run, each in a Wine session of its own, the DPI scenario (Dpi.*) at 120, 144 and 192 DPI,
# when the run includes it at 96.
# Closes with "e2e: P passed, F failed ..." over all parts.

PART_PIDS=()
PARTS_WORK=

parts_cleanup() {
  local pid
  for pid in "${PART_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PART_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  PART_PIDS=()
  if [[ -n $PARTS_WORK ]]; then
    WINEPREFIX=$PARTS_WORK/prefix wine_stop
    [[ -n ${KEEP_E2E_WORK:-} ]] || rm -rf "$PARTS_WORK"
  fi
}

# The patterns of tests/e2e/alone_tests.txt, one a line, without comments and blank lines.
alone_patterns() {
  local file=$root/tests/e2e/alone_tests.txt
  [[ -f $file ]] || return 0
  sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$file"
}

# Lists the full names of the tests the driver would run with the arguments given, one a line
# (Suite.Name, parameterised ones as Prefix/Suite.Name/Index), in the prefix $WINEPREFIX.
list_tests() {
  "$WINE" "$driver" --gtest_list_tests "--kervio=$(wine_path "$kervio")" "$@" </dev/null 2>/dev/null |
    tr -d '\r' | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 }'
}

# The zip to hand out, made by cpack from this build and unpacked into the prefix $WINEPREFIX where
# a user might put it, in a folder whose name holds a space and a letter outside ASCII
# (package_test.cpp runs it there); every part's prefix is a copy of this one.
make_package() {
  local work=$1 unpacked=$1/unpacked zip
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || return 1
  zip=$(ls "$work/package"/kervio-*-win64.zip 2>/dev/null | head -n 1)
  [[ -n $zip ]] || return 1
  mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip") || return 1
  mkdir -p "$WINEPREFIX/drive_c/Program Files/Kervio Ø" &&
    cp -a "$unpacked"/kervio-*-win64/. "$WINEPREFIX/drive_c/Program Files/Kervio Ø/"
}

# Prints the log of one part under a heading and adds its counts to PASSED and FAILED.
part_report() {
  local name=$1 log=$2 rc=$3 seconds=$4 passed failed
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below.*/\1/p' "$log" | awk '{ n += $1 } END { print n + 0 }')
  PASSED=$((PASSED + ${passed:-0}))
  FAILED=$((FAILED + ${failed:-0}))
  printf '\n--- e2e %s: %s passed, %s failed, exit status %s, %s s (log %s) ---\n' \
    "$name" "${passed:-0}" "${failed:-0}" "$rc" "$seconds" "$log"
  cat "$log"
  if [[ $rc != 0 ]]; then
    SUMMARY+=("$name: exit status $rc (log $log)")
    while IFS= read -r line; do SUMMARY+=("$name: $line"); done < <(
      sed -n '/tests\{0,1\}, listed below:/,$ s/^\[  FAILED  \] \([^0-9].*\)/\1/p' "$log")
  fi
}

run_parts() {
  local shards=${E2E_SHARDS:-1} which=${E2E_PARTS:-all} logs=$build/e2e-logs
  local args=("$@") shardArgs aloneArgs filter="" a i rc=0 alone=() patterns=() name entry
  PASSED=0 FAILED=0 SUMMARY=()
  [[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: E2E_SHARDS must be a positive number" >&2; return 2; }
  mapfile -t patterns < <(alone_patterns)
  if [[ $which == alone && ${#patterns[@]} == 0 ]]; then
    echo "e2e: 0 passed, 0 failed: no test is listed to run alone (tests/e2e/alone_tests.txt)"
    return 0
  fi
  PARTS_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kervio-e2e.XXXXXX")
  trap parts_cleanup EXIT
  trap 'exit 130' INT TERM
  mkdir -p "$logs"
  [[ $which == alone ]] || rm -f "$logs"/*.log

  # Once for every part: the fixtures (the project's native tools) and a prefix (wineboot, on a
  # display of its own), whose server ends, and so writes the registry, before it is copied.
  bash "$root/tests/e2e/make_fixtures.sh" "$PARTS_WORK/fixtures" ||
    { echo "run.sh: cannot write the fixtures" >&2; return 1; }
  xvfb_start 1280x1024x24 "$PARTS_WORK/xvfb.log" || return 1
  export WINEPREFIX=$PARTS_WORK/prefix
  wine_prefix_init "$PARTS_WORK/wineboot.log" || return 1
  make_package "$PARTS_WORK" || echo "run.sh: cannot make or unpack the package (see $PARTS_WORK/cpack.log)" >&2

  # The user's filter, if any, stays; the tests to run alone are taken out of the shards and get a
  # part of their own, by their full names.
  shardArgs=()
  for a in "${args[@]}"; do
    if [[ $a == --gtest_filter=* ]]; then filter=${a#--gtest_filter=}; else shardArgs+=("$a"); fi
  done
  aloneArgs=("${shardArgs[@]}")
  local dpiListed=0
  while IFS= read -r name; do
    [[ $name == Dpi.* ]] && dpiListed=1
    for a in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # a GoogleTest pattern (* and ?) matched as a glob
      if [[ $name == $a ]]; then alone+=("$name"); break; fi
    done
  done < <(list_tests "${args[@]}")
  "$WINESERVER" -w </dev/null >/dev/null 2>&1
  wine_stop
  unset WINEPREFIX DISPLAY
  local aloneFilter
  aloneFilter=$(IFS=:; echo "${alone[*]}")
  if (( ${#alone[@]} )); then
    if [[ $filter == *-* ]]; then shardArgs+=("--gtest_filter=$filter:$aloneFilter")
    else shardArgs+=("--gtest_filter=${filter:-*}-$aloneFilter"); fi
  elif [[ -n $filter ]]; then
    shardArgs+=("--gtest_filter=$filter")
  fi
  aloneArgs+=("--gtest_filter=$aloneFilter")

  # start_part NAME [VAR=VALUE...]: tests/e2e/run.sh as one part, in the background.
  local -A started=() names=() ended=()
  local order=()
  start_part() {
    local part=$1
    shift
    env E2E_PART="$PARTS_WORK/$part" E2E_FIXTURES="$PARTS_WORK/fixtures" \
      E2E_PREFIX_TEMPLATE="$PARTS_WORK/prefix" "$@" \
      bash "$root/tests/e2e/run.sh" "$build" "${PART_ARGS[@]}" >"$logs/$part.log" 2>&1 </dev/null &
    PART_PIDS+=($!)
    started[$!]=$SECONDS
    names[$!]=$part
    order+=("$part")
  }
  # wait_parts: waits for every started part and says when each one ends.
  wait_parts() {
    local pid status p rest
    while (( ${#PART_PIDS[@]} )); do
      status=0 pid=
      wait -n -p pid "${PART_PIDS[@]}" || status=$?
      [[ -n $pid ]] || break
      rest=()
      for p in "${PART_PIDS[@]}"; do [[ $p == "$pid" ]] || rest+=("$p"); done
      PART_PIDS=("${rest[@]}")
      ended[${names[$pid]}]="$status $((SECONDS - ${started[$pid]}))"
      echo "e2e: ${names[$pid]} ended with status $status after $((SECONDS - ${started[$pid]})) s"
      [[ $status == 0 || $rc != 0 ]] || rc=$status
    done
  }

  if [[ $which != alone ]]; then
    echo "e2e: $shards shards side by side${alone[*]:+, then ${#alone[@]} tests alone}"
    PART_ARGS=("${shardArgs[@]}")
    for ((i = 0; i < shards; i++)); do
      if (( shards > 1 )); then
        start_part "shard-$((i + 1))-of-$shards" GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i"
      else
        start_part "all"
      fi
    done
    if (( dpiListed )); then
      local dpi dpiArgs=()
      for a in "${args[@]}"; do [[ $a == --gtest_filter=* ]] || dpiArgs+=("$a"); done
      PART_ARGS=("${dpiArgs[@]}" "--gtest_filter=Dpi.*")
      for dpi in 120 144 192; do start_part "dpi-$dpi" E2E_DPI="$dpi"; done
    fi
    wait_parts
  fi
  if [[ $which != shards ]] && (( ${#alone[@]} )); then
    PART_ARGS=("${aloneArgs[@]}")
    start_part "alone"
    wait_parts
  fi

  local part end
  for part in "${order[@]}"; do
    end=${ended[$part]:-"missing 0"}
    part_report "$part" "$logs/$part.log" "${end% *}" "${end#* }"
  done
  echo
  for entry in "${SUMMARY[@]}"; do echo "e2e: failed: $entry" >&2; done
  local count="${#order[@]} parts"
  (( ${#order[@]} != 1 )) || count="1 part"
  echo "e2e: $PASSED passed, $FAILED failed in $count (logs in $logs)"
  (( rc != 0 || FAILED == 0 )) || rc=1
  return $rc
}
