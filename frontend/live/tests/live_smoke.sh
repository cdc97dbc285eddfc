#!/bin/sh
# The live frontend on an Xvfb display of its own (so that tests running at
# once never share one) with SDL's dummy sound driver. The dialog's answers
# come from stdin; once the run's log reports that the show has started
# (player_start), the run is ended by a window close (close_window, as a
# window manager would; if the helper fails, the intro is ended at once) or by
# SIGTERM. Checks the exit code, that the show started, the exit event, and
# that the scratch file is gone.
#
# Usage: live_smoke.sh INTRO CLOSE_WINDOW close|sigterm
set -u
intro=$(realpath "$1")
close_window=$(realpath "$2")
mode=$3
case $mode in
  close) expected=0 ;;
  sigterm) expected=143 ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: skipped"
  exit 77
fi

dir=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
printf 14 > answers

# Xvfb picks a free display itself and names it on the pipe once it serves.
mkfifo display_number
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display_number 2>xvfb.log &
xvfb=$!
read -r display < display_number
if [ -z "$display" ]; then
  echo "Xvfb did not start"
  cat xvfb.log
  exit 1
fi
export DISPLAY=":$display"

SDL_AUDIODRIVER=dummy "$intro" --log run.jsonl < answers > console.txt 2> errors.txt &
pid=$!

# Whether the intro runs; once it has ended it stays a zombie until waited for.
running() {
  state=$(sed -n 's/^.*) \([A-Z]\) .*$/\1/p' "/proc/$pid/stat" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}
while running && ! grep -q '"event":"player_start"' run.jsonl 2>/dev/null; do
  sleep 0.05
done

if [ "$mode" = close ]; then
  "$close_window" "$pid" || { echo "close_window failed: ending the intro"; kill -KILL "$pid"; }
else
  kill -TERM "$pid"
fi
wait "$pid"
status=$?

echo "exit code $status (expected $expected)"
cat errors.txt
failed=0
[ "$status" -eq "$expected" ] || failed=1
grep -q '"event":"player_start"' run.jsonl || { echo "the show never started"; failed=1; }
grep -q "\"event\":\"exit\",\"code\":$expected}" run.jsonl || { echo "no exit event with code $expected"; failed=1; }
[ ! -e distort.tbm ] || { echo "distort.tbm is left behind"; failed=1; }
exit $failed
