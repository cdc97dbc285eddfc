#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# their own build directory and runs each for a while; prints executions and
# coverage per target. New inputs go to the build directory, never into the
# committed corpora; a crash is saved there and named at the end.
#
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_JOBS      targets run at once (default 1, one core each)
#   FUZZ_TARGETS   the targets to run (default: all, as fuzz/CMakeLists.txt lists them)
#   FUZZ_BUILD     the build directory (default build-fuzz)
set -euo pipefail

cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
build_jobs=${JOBS:-6}
all_targets=$(sed -n 's/^qvn_fuzz_target(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
targets=${FUZZ_TARGETS:-$all_targets}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVN_FUZZ=ON \
  -DQVN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"$build_jobs"

runs="$build/fuzz-runs"
mkdir -p "$runs"

dictionary_of() {
  case "$1" in
    form | field_editor) echo fuzz/dictionaries/keys.dict ;;
    *) echo "fuzz/dictionaries/$1.dict" ;;
  esac
}

# The players read a whole module, its sample data after the patterns. By
# default libFuzzer's length limit starts at the largest seed it keeps (a
# module without sample data) and grows by a few bytes at a time, so a
# campaign never gets past the patterns: theirs is 64 KB from the start, room
# for the shipped song (43,376 bytes) and more.
length_options_of() {
  case "$1" in
    gus_player | sb_player) echo "-max_len=65536 -len_control=0" ;;
  esac
}

run_target() {
  local target=$1
  local work="$runs/$target"
  mkdir -p "$work/corpus"
  local options=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1
                 -artifact_prefix="$work/")
  local dictionary
  dictionary=$(dictionary_of "$target")
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")
  read -ra length_options <<<"$(length_options_of "$target")"
  options+=("${length_options[@]}")
  if "$build/bin/fuzz/${target}_fuzzer" "${options[@]}" "$work/corpus" "fuzz/corpus/$target" \
    >"$work/log" 2>&1; then
    echo 0 >"$work/status"
    echo "$target: done"
  else
    echo $? >"$work/status"
    echo "$target: FAILED (see $work/log)"
  fi
}

for target in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$target" &
done
wait

# The summary, from each run's final statistics, its last status line and its
# exit code.
status=0
printf '\n%-14s %12s %8s %8s %8s %7s  %s\n' target executions "exec/s" edges features corpus result
for target in $targets; do
  log="$runs/$target/log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=$(find "$runs/$target" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'timeout-*' \
    -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'oom-*' | sort)
  exit_code=$(cat "$runs/$target/status" 2>/dev/null || echo '?')
  result=ok
  if [ -n "$crashes" ]; then
    result="found: $(tr '\n' ' ' <<<"$crashes")"
    status=1
  elif [ "$exit_code" != 0 ]; then
    # A run that ended badly without a finding: a missing or unknown target, a bad option.
    result="FAILED with exit code $exit_code (see $log)"
    status=1
  fi
  printf '%-14s %12s %8s %8s %8s %7s  %s\n' "$target" "${executions:-?}" "${per_second:-?}" \
    "${edges:-?}" "${features:-?}" "${corpus:-?}" "$result"
done
exit $status
