#!/bin/bash
# Runs every libFuzzer target for a while over the generated seeds (and the committed ones), and
# fails when any target finds a crash, leak, time-out or out-of-memory input.
# Usage: fuzz/run.sh [seconds per target, default 240] [targets...]   (default: every built target)
# Needs the fuzz preset (clang) and the native preset (make_corpus) built. Findings land in
# build/fuzz/findings/<target>/; the growing corpus in build/fuzz/work/<target>/.
# Targets run FUZZ_JOBS at a time (default: one per core), each single-threaded for its full time.
set -eu -o pipefail
cd "$(dirname "$0")/.."
seconds=${1:-240}
shift || true
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in build/fuzz/fuzz/fuzz_*_libfuzzer; do
    t=${f##*/fuzz_}
    targets+=("${t%_libfuzzer}")
  done
fi
jobs=${FUZZ_JOBS:-$(nproc)}
(( jobs >= 1 )) || jobs=1
build/native/fuzz/make_corpus build/fuzz/seeds >/dev/null

# fuzz_one TARGET: one libFuzzer run; its status lands in build/fuzz/findings/TARGET/status.
fuzz_one() {
  local t=$1 from dir log status=0
  dir=build/fuzz/findings/$t
  log=$dir/run.log
  from=$t
  [ "$t" = replay_stream ] && from=replay  # the same seeds, with their frame stream repeated
  local seeds=() dict=()
  [ -d "build/fuzz/seeds/$from" ] && seeds+=("build/fuzz/seeds/$from")
  [ -d "fuzz/seeds/$from" ] && seeds+=("fuzz/seeds/$from")
  [ -f "fuzz/dict/$from.dict" ] && dict=(-dict="fuzz/dict/$from.dict")
  build/fuzz/fuzz/fuzz_${t}_libfuzzer "build/fuzz/work/$t" "${seeds[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -report_slow_units=1 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$dir/" >"$log" 2>&1 </dev/null || status=$?
  echo "$status" >"$dir/status"
}

# report TARGET: its summary lines, and the inputs it wrote if it found anything; false on a finding.
report() {
  local t=$1 dir status findings
  dir=build/fuzz/findings/$t
  status=$(cat "$dir/status" 2>/dev/null || echo missing)
  echo "=== $t: ${seconds}s"
  grep -E "DONE|stat::(number_of_executed_units|average_exec_per_sec)|ERROR|SUMMARY|Test unit written" "$dir/run.log" | tail -n 4 || true
  findings=$(compgen -G "$dir/[clto]*-*" || true)
  [ "$status" = 0 ] && [ -z "$findings" ] && return 0
  echo "$t: exit status $status, see $dir/run.log" >&2
  # What failed, and each input in base64: on a machine that is thrown away after the run (CI, a
  # fresh machine) the log is all that stays of a finding.
  grep -m 3 -E "fuzz check failed|ERROR: |runtime error|#[0-3] " "$dir/run.log" >&2 || true
  local f
  for f in $findings; do
    echo "$t: finding $f" >&2
    echo "$t: $(basename "$f") in base64: $(head -c 16384 "$f" | base64 -w 0)" >&2
  done
  return 1
}

for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/work/$t" "build/fuzz/findings/$t"
  rm -f "build/fuzz/findings/$t"/{crash,leak,timeout,oom}-* "build/fuzz/findings/$t/status"
done
echo "fuzz: ${#targets[@]} targets, $jobs at a time, ${seconds}s each"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
running=0
for t in "${targets[@]}"; do
  if (( running >= jobs )); then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  pids+=($!)
  running=$((running + 1))
done
wait || true
trap - INT TERM

failed=()
for t in "${targets[@]}"; do
  report "$t" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (see build/fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each with no finding"
