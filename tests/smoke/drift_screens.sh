#!/bin/sh
# Plays the drift arena in a real window under Xvfb with software GL: presses and lets go of the on-screen pedal,
# drives car 8 into a slide with drift mode on,
# takes a screenshot (tyre marks and smoke), pauses, takes another (the pause panel), and checks both pictures.
# Exits 77 (skipped) when Xvfb is missing. Usage: drift_screens.sh SKIDLINE PNG_CHECK OUT_DIR SCRIPT
game=$1 check=$2 out=$3 script=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
rm -f "$out/drift_slide.png" "$out/drift_pause.png"
sed "s|@OUT@|$out|g" "$script" > "$out/drift_screens.script"
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --script "$out/drift_screens.script" --prefs :memory: --scene Drift --car 8 > "$out/drift_screens.replies" || exit 1
cat "$out/drift_screens.replies"
if grep -q '"ok":false' "$out/drift_screens.replies"; then echo "FAIL a request was refused"; exit 1; fi
# The on-screen pedal, pressed and let go through the window's hit test: the input manager's Accel is 1, then 0.
[ "$(sed -n 4p "$out/drift_screens.replies")" = '{"ok":true,"value":1.0}' ] || { echo "FAIL pressing Accelerate"; exit 1; }
[ "$(sed -n 7p "$out/drift_screens.replies")" = '{"ok":true,"value":0.0}' ] || { echo "FAIL letting go of Accelerate"; exit 1; }
# The slide: the DRIFT button lit yellow (drift mode on), below its icon. The pause: its green Resume button over the held scene.
"$check" "$out/drift_slide.png" --expect 1,0.9,0@0.918,0.625 &&
  "$check" "$out/drift_pause.png" "$out/drift_slide.png" --expect 0.13,0.49,0.22@0.37,0.68
