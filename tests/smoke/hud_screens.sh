#!/bin/sh
# The driving HUD and the pause window of the drift arena in a real window under Xvfb with software GL, at a phone
# size (2340x1080) and a tablet size (2048x1536): every HUD button shows its icon inside its own rectangle (white
# on the dark buttons, dark on the light drift button), the repair notice comes up, and the pause window's corner is
# a crisp nine-slice corner with an icon on each of its buttons. Pictures stay in the build folder:
# tests/smoke/hud_SIZE.png, hud_notice_SIZE.png and pause_SIZE.png. Exits 77 (skipped) when Xvfb is missing.
# Usage: hud_screens.sh SKIDLINE UI_CHECK OUT_DIR SCRIPT
game=$1 check=$2 out=$3 script=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
fail=0
# The screenRect ([x, y, w, h], pixels from the top left) of the state reply on line N.
rect() { sed -n "${1}p" "$replies" | sed -n 's/.*"screenRect":\[\([^]]*\)\].*/\1/p' | tr ',' ' '; }
for size in 2340x1080 2048x1536; do
  w=${size%x*} h=${size#*x}
  rm -f "$out/hud_$size.png" "$out/hud_notice_$size.png" "$out/pause_$size.png"
  sed "s|@OUT@|$out|g; s|@SIZE@|$size|g" "$script" > "$out/hud_screens_$size.script"
  replies="$out/hud_screens_$size.replies"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$game" --script "$out/hud_screens_$size.script" --prefs :memory: --scene Drift --car 8 --width "$w" --height "$h" \
    > "$replies" || exit 1
  if grep -q '"ok":false' "$replies"; then cat "$replies"; echo "FAIL a request was refused ($size)"; exit 1; fi
  # Lines 2-11: the white-icon buttons; line 12: the drift button, its icon dark on a light face.
  for n in 2 3 4 5 6 7 8 9 10 11; do
    set -- $(rect $n)
    [ $# = 4 ] || { echo "FAIL no rectangle on reply $n ($size)"; fail=1; continue; }
    "$check" icon "$out/hud_$size.png" "$@" 255 255 255 0.05 || fail=1
  done
  set -- $(rect 12)
  "$check" icon "$out/hud_$size.png" "$@" 26 28 38 0.05 || fail=1
  # The repair notice: its white line on its panel.
  sed -n 17p "$replies" | grep -q '"text":"CAR REPAIRED"' || { echo "FAIL no repair notice ($size)"; fail=1; }
  set -- $(rect 16)
  "$check" icon "$out/hud_notice_$size.png" "$@" 255 255 255 0.02 || fail=1
  # The pause window: a 24-unit corner (the window is 460 units wide), and an icon on each button.
  set -- $(rect 21)
  radius=$(awk -v w="$3" 'BEGIN { printf "%.2f", 24 * w / 460 }')
  "$check" corner "$out/pause_$size.png" "$@" "$radius" || fail=1
  scale=$(awk -v w="$3" 'BEGIN { print w / 460 }')
  for n in 22 23 24 25 26 27; do
    set -- $(rect $n)
    # The captioned rows: only the button's left end, where the icon sits and the caption does not reach.
    case $n in
      22|23|24) set -- "$1" "$2" "$(awk -v k="$scale" 'BEGIN { print 70 * k }')" "$4" ;;
      25|26) set -- "$1" "$2" "$(awk -v k="$scale" 'BEGIN { print 60 * k }')" "$4" ;;
    esac
    "$check" icon "$out/pause_$size.png" "$@" 255 255 255 0.04 || fail=1
  done
done
[ $fail = 0 ] && echo "hud screens checked"
exit $fail
