#!/bin/sh
# The live window under Xvfb (no GPU: SDL's software renderer) at --scale 3
# and 6, SDL's dummy sound driver: the intro's CPU time over a stretch of the
# city as a share of one core, and its peak resident memory. Prints
# "live_window scale=N cpu_percent=P peak_rss_mb=M goal_ratio=R", the goal
# being under 5% of a core (R = 5 / P; 1 or more meets it) and under 50 MB.
#
# Usage: live_window_bench.sh [INTRO] (default: the build's bin/intro)
# MEASURED_SECONDS (default 20) sets the stretch measured.
set -u
intro=$(realpath "${1:-$(dirname "$0")/../bin/intro}")
measured=${MEASURED_SECONDS:-20}
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: skipped"
  exit 0
fi
dir=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)
# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

for scale in 3 6; do
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  xvfb=$!
  read -r display <"$dir/display"
  rm "$dir/display"
  printf 14 >"$dir/answers"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$intro" --scale "$scale" --log "$dir/run.jsonl" \
    --dos-dir "$dir" <"$dir/answers" >/dev/null 2>"$dir/errors" &
  pid=$!
  while ! grep -q '"event":"player_start"' "$dir/run.jsonl" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "the intro ended: $(cat "$dir/errors")"; exit 1; }
    sleep 0.1
  done
  sleep 2  # the window settles
  before=$(cpu_ticks "$pid")
  sleep "$measured"
  after=$(cpu_ticks "$pid")
  peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=""
  awk -v scale="$scale" -v used=$((after - before)) -v ticks="$ticks" -v seconds="$measured" \
    -v peak="$peak_kb" 'BEGIN {
      percent = 100 * used / ticks / seconds
      printf "live_window scale=%d cpu_percent=%.1f peak_rss_mb=%.1f goal_ratio=%.2f\n",
             scale, percent, peak / 1024, (percent > 0 ? 5 / percent : 99)
    }'
done
