#!/bin/sh
# The whole show headless with its sound recorded, as users run it:
# `printf 14 | intro --headless --wav show.wav` (the Gravis UltraSound) and
# `printf 212 | ...` (the Sound Blaster), each the median of RUNS (default 5)
# runs. Prints "headless_wav card=... times_real_time=X goal_ratio=R", the
# goal being 800 times real time (R = X / 800; 1 or more meets it).
#
# Usage: headless_wav_bench.sh [INTRO] (default: the build's bin/intro)
set -u
intro=$(realpath "${1:-$(dirname "$0")/../bin/intro}")
runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for card in gus:14 sound_blaster:212; do
  name=${card%%:*}
  answers=${card#*:}
  i=0
  while [ $i -lt "$runs" ]; do
    start=$(date +%s%N)
    printf "$answers" | "$intro" --headless --wav "$dir/show.wav" --log "$dir/run.jsonl" \
      --dos-dir "$dir" >/dev/null 2>&1
    end=$(date +%s%N)
    # The virtual time the run reached: its exit event's "t".
    seconds=$(sed -n 's/^{"t":\([0-9.]*\),"event":"exit".*/\1/p' "$dir/run.jsonl")
    awk -v s="$seconds" -v ns=$((end - start)) 'BEGIN { print s / (ns / 1e9) }'
    i=$((i + 1))
  done | sort -n | awk -v name="$name" '{ x[NR] = $1 } END {
    median = x[int((NR + 1) / 2)]
    printf "headless_wav card=%s times_real_time=%.0f goal_ratio=%.2f\n", name, median, median / 800
  }'
done
