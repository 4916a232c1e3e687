#!/bin/sh
# Every level in a real window under Xvfb with software GL: a screenshot at the start (the first hint's cyan arrows
# on the way ahead) and one of the level-complete panel (its gold reward label counted up), after the goal's volume
# is grown to take in the car where it stands. The pictures stay in OUT_DIR. Exits 77 (skipped) when Xvfb is missing.
# Usage: level_screens.sh SKIDLINE PNG_CHECK REGION_CHECK OUT_DIR SCRIPT
game=$1 check=$2 region=$3 out=$4 script=$5
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
w=1280 h=720
for n in 1 2 3 4 5 6 7 8 9 10; do
  rm -f "$out/level${n}_start.png" "$out/level${n}_complete.png"
  sed "s|@OUT@|$out|g; s|@N@|$n|g;" "$script" > "$out/level${n}_screen.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$game" --script "$out/level${n}_screen.script" --prefs :memory: --car 0 --scene "Level $n" --width $w --height $h \
    > "$out/level${n}_screen.replies" || { echo "FAIL level $n: the game exited with an error"; exit 1; }
  if grep -q '"ok":false' "$out/level${n}_screen.replies"; then echo "FAIL level $n: a request was refused"; exit 1; fi
  [ "$(sed -n 6p "$out/level${n}_screen.replies")" = '{"ok":true,"value":true}' ] || { echo "FAIL level $n not completed"; exit 1; }
  "$check" "$out/level${n}_start.png" || exit 1
  "$region" "$out/level${n}_start.png" $w $h 0.3 0.3 0.7 0.75 0.15 0.85 1.0 0.002 0.3 || { echo "FAIL level $n: no hint arrows ahead"; exit 1; }
  "$check" "$out/level${n}_complete.png" || exit 1
  "$region" "$out/level${n}_complete.png" $w $h 0.42 0.38 0.58 0.52 1.0 0.8 0.15 0.04 0.3 || { echo "FAIL level $n: no reward label"; exit 1; }
  "$region" "$out/level${n}_complete.png" $w $h 0.55 0.62 0.68 0.72 0.2 0.65 0.3 0.3 || { echo "FAIL level $n: no Next button"; exit 1; }
  echo "level $n screens checked"
done
