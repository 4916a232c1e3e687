#!/bin/sh
# Whole-process time from start to the first drawn frame in a window (software GL under Xvfb): the game runs one
# frame and quits, so the figure also holds the (short) shut-down. Reports the median of RUNS runs for the garage
# and, beside it, the drift arena. Usage: bench/garage/first_frame.sh build/app/skidline [RUNS]
game=${1:?usage: first_frame.sh SKIDLINE [RUNS]} runs=${2:-7}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed (scripts/install-deps.sh installs it)"; exit 1; }
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
for scene in "Main Menu" "Drift"; do
  for i in $(seq "$runs"); do
    start=$(date +%s%N)
    DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 "$game" --frames 1 --prefs :memory: --scene "$scene" --width 1920 --height 1080 \
      >/dev/null 2>&1 || { echo "the game failed in $scene"; exit 1; }
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  done | median | sed "s/^/$scene: first drawn frame after (ms, median of $runs): /"
done
