#!/bin/sh
# The world's look in a real window under Xvfb with software GL: the drift arena at a phone size (2340x1080) and
# the stunt park at a desktop size (1920x1080), each checked for a sky with clouds, far hills along the horizon and
# a grained road beside the car. The pictures stay as tests/smoke/sky_drift_phone.png and sky_stunt.png.
# Exits 77 (skipped) when Xvfb is missing. Usage: sky_screens.sh SKIDLINE SKY_CHECK OUT_DIR
game=$1 check=$2 out=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"

# shot NAME SCENE WIDTH HEIGHT: the chase camera behind the car at the start, once the loading cover has gone.
shot() {
  rm -f "$out/$1.png"
  printf '{"do":"frames","n":120}\n{"do":"screenshot","path":"%s"}\n{"do":"quit"}\n' "$out/$1.png" > "$out/$1.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${3}x${4}x24" \
    "$game" --script "$out/$1.script" --prefs :memory: --scene "$2" --car 0 --width "$3" --height "$4" > "$out/$1.replies" ||
    { echo "FAIL $1: the game did not run"; return 1; }
  if grep -q '"ok":false' "$out/$1.replies"; then echo "FAIL $1: a request was refused"; cat "$out/$1.replies"; return 1; fi
}

# The regions keep clear of the HUD: sky between the coin counter and the score, the hills' band just above the
# far ground, and road to the left of the car, above the steering buttons.
shot sky_drift_phone Drift 2340 1080 &&
  "$check" "$out/sky_drift_phone.png" --sky 0.12,0.02,0.45,0.14 --hills 0.05,0.27,0.45,0.36 --road 0.25,0.55,0.38,0.70 &&
  shot sky_stunt Stunt 1920 1080 &&
  "$check" "$out/sky_stunt.png" --sky 0.12,0.02,0.45,0.14 --hills 0.05,0.27,0.2,0.36 --road 0.3,0.55,0.38,0.70
