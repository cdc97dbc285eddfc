#!/bin/sh
# The live frontend under Xvfb with SDL's dummy sound driver: the dialog's
# answers come from stdin, the window opens for the show and then closes (by
# itself at the end of the show, or asked to by close_window after a few
# seconds), or the run is ended by SIGTERM. Checks the exit code, that the
# show started, and that the scratch file is gone.
#
# Usage: live_smoke.sh INTRO CLOSE_WINDOW close|sigterm
set -u
intro=$1
close_window=$2
mode=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: skipped"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
printf 14 > answers

case $mode in
  close) expected=0 ;;
  sigterm) expected=143 ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  "$1" --log run.jsonl < answers > console.txt 2> errors.txt &
  pid=$!
  if [ "$3" = close ]; then
    "$2" "Quorvane intro" 20 3 || kill -KILL $pid
  else
    "$2" "Quorvane intro" 20 --wait && kill -TERM $pid
  fi
  wait $pid
' sh "$intro" "$close_window" "$mode"
status=$?

echo "exit code $status (expected $expected)"
cat errors.txt
failed=0
[ "$status" -eq "$expected" ] || failed=1
grep -q '"event":"player_start"' run.jsonl || { echo "the show never started"; failed=1; }
grep -q "\"event\":\"exit\",\"code\":$expected}" run.jsonl || { echo "no exit event with code $expected"; failed=1; }
[ ! -e distort.tbm ] || { echo "distort.tbm is left behind"; failed=1; }
exit $failed
