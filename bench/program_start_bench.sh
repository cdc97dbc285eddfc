#!/bin/sh
# How soon the intro answers: `intro --version`, and a headless run and a
# window's run whose input is empty, which start, show the dialog's first
# question and end (an upper bound of the start before the dialog; the
# window's module loads only after it). Each the mean of RUNS
# (default 50) runs, as a user's shell starts it. Prints
# "program_start what=... ms=T goal_ratio=R", the goal being under 10 ms
# (R = 10 / T; 1 or more meets it).
#
# Usage: program_start_bench.sh [INTRO] (default: the build's bin/intro)
set -u
intro=$(realpath "${1:-$(dirname "$0")/../bin/intro}")
runs=${RUNS:-50}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

measure() {
  what=$1
  shift
  start=$(date +%s%N)
  i=0
  while [ $i -lt "$runs" ]; do
    "$@" </dev/null >/dev/null 2>&1
    i=$((i + 1))
  done
  end=$(date +%s%N)
  awk -v what="$what" -v ns=$((end - start)) -v runs="$runs" 'BEGIN {
    ms = ns / runs / 1e6
    printf "program_start what=%s ms=%.2f goal_ratio=%.2f\n", what, ms, 10 / ms
  }'
}

measure version "$intro" --version
measure to_the_dialog "$intro" --headless --dos-dir "$dir"
measure to_the_dialog_of_a_window env DISPLAY=:unused "$intro" --dos-dir "$dir"
