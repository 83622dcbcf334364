#!/bin/bash
# Runs every libFuzzer target for a while over the generated seeds (and the committed ones), and
# fails when any target finds a crash, leak, time-out or out-of-memory input.
# Usage: fuzz/run.sh [seconds per target, default 240] [targets...]   (default: every built target)
# Needs the fuzz preset (clang) and the native preset (make_corpus) built. Findings land in
# build/fuzz/findings/<target>/; the growing corpus in build/fuzz/work/<target>/.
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
build/native/fuzz/make_corpus build/fuzz/seeds >/dev/null
failed=()
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/work/$t" "build/fuzz/findings/$t"
  rm -f "build/fuzz/findings/$t"/{crash,leak,timeout,oom}-*
  from=$t
  [ "$t" = replay_stream ] && from=replay  # the same seeds, with their frame stream repeated
  seeds=()
  [ -d "build/fuzz/seeds/$from" ] && seeds+=("build/fuzz/seeds/$from")
  [ -d "fuzz/seeds/$from" ] && seeds+=("fuzz/seeds/$from")
  dict=()
  [ -f "fuzz/dict/$from.dict" ] && dict=(-dict="fuzz/dict/$from.dict")
  echo "=== $t: ${seconds}s"
  log="build/fuzz/findings/$t/run.log"
  status=0
  build/fuzz/fuzz/fuzz_${t}_libfuzzer "build/fuzz/work/$t" "${seeds[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -report_slow_units=1 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$t/" >"$log" 2>&1 || status=$?
  grep -E "DONE|stat::(number_of_executed_units|average_exec_per_sec)|ERROR|SUMMARY|Test unit written" "$log" | tail -n 4 || true
  if [ "$status" != 0 ] || compgen -G "build/fuzz/findings/$t/[clto]*-*" >/dev/null; then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (see build/fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each with no finding"
