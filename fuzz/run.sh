#!/bin/bash
# Runs every libFuzzer target for a while over the generated seeds (and the committed ones).
# Usage: fuzz/run.sh [seconds per target, default 240] [targets...]
# Needs the fuzz preset (clang) and the native preset (make_corpus) built. Crashes, leaks and
# slow inputs land in build/fuzz/findings/<target>/; the growing corpus in build/fuzz/work/<target>/.
set -eu -o pipefail
cd "$(dirname "$0")/.."
seconds=${1:-240}
shift || true
targets=${*:-track_file archive track_ini replay replay_stream settings}
build/native/fuzz/make_corpus build/fuzz/seeds >/dev/null
for t in $targets; do
  mkdir -p "build/fuzz/work/$t" "build/fuzz/findings/$t"
  from=$t
  [ "$t" = replay_stream ] && from=replay  # the same seeds, with their frame stream repeated
  seeds=(build/fuzz/seeds/$from)
  [ -d "fuzz/seeds/$from" ] && seeds+=("fuzz/seeds/$from")
  echo "=== $t: ${seconds}s"
  build/fuzz/fuzz/fuzz_${t}_libfuzzer "build/fuzz/work/$t" "${seeds[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -report_slow_units=1 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$t/" 2>&1 | grep -E "stat::|Done|ERROR|SUMMARY|Test unit written" || true
done
