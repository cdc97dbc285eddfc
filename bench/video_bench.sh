#!/bin/sh
# --video at the default 1600 x 1200 for the maze alone (--start-at maze, up
# to the maze's end at 74.34 s of the show): on two cores (taskset -c 0,1)
# its speed, and on every core its peak resident memory. Prints
# "video cores=... times_real_time=X peak_rss_mb=M goal_ratio=R", the goals
# being 2 times real time on two cores and under 200 MB on any number
# (R = X / 2 on two cores, 200 / M on all; 1 or more meets it).
#
# Usage: video_bench.sh [INTRO] (default: the build's bin/intro)
set -u
intro=$(realpath "${1:-$(dirname "$0")/../bin/intro}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
maze_end=74.34
printf 14 >"$dir/answers"

# Runs the recording through the command given (taskset and env replace
# themselves by the intro); prints its wall seconds and peak resident kB.
record() {
  start=$(date +%s%N)
  "$@" "$intro" --headless --start-at maze --time-limit "$maze_end" --video "$dir/maze.mp4" \
    --log "$dir/run.jsonl" --dos-dir "$dir" <"$dir/answers" >/dev/null 2>&1 &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.2
  done
  wait "$pid"
  end=$(date +%s%N)
  echo "$((end - start)) $peak"
}

# The recorded stretch: from the maze's start, as the log says, to the limit.
recorded() {
  sed -n 's/^{"t":\([0-9.]*\),"event":"part_start","part":"maze".*/\1/p' "$dir/run.jsonl"
}

set -- $(record taskset -c 0,1)
maze_start=$(recorded)
awk -v ns="$1" -v kb="$2" -v from="$maze_start" -v to="$maze_end" 'BEGIN {
  x = (to - from) / (ns / 1e9)
  printf "video cores=2 times_real_time=%.2f peak_rss_mb=%.0f goal_ratio=%.2f\n", x, kb / 1024, x / 2
}'
set -- $(record env)
awk -v ns="$1" -v kb="$2" -v from="$maze_start" -v to="$maze_end" -v cores="$(nproc)" 'BEGIN {
  x = (to - from) / (ns / 1e9)
  printf "video cores=%d times_real_time=%.2f peak_rss_mb=%.0f goal_ratio=%.2f\n", cores, x,
         kb / 1024, 200 / (kb / 1024)
}'
