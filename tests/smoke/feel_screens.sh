#!/bin/sh
# Plays the drift arena in a real window under Xvfb with software GL and keeps its pictures: the hood view of car 8
# pulling away (the road ahead, a strip of bonnet), car 8 thrown into the east wall at 85 mph (sparks), a drift
# with its smoke and tyre marks, car 8 driving over the city's dirt lot (dust), and the HUD on a 2340x1080 phone
# with a 132-pixel notch on the left (everything right of it). The drives step in fixed frames, so a slow build
# sees the same moments as a fast one; the effects are shot twice, with and without them, a frame apart with the
# world held still. Each picture is checked on the pixels of the thing it shows. Exits 77 (skipped) when Xvfb is
# missing.
# Usage: feel_screens.sh SKIDLINE PIXEL_COUNT OUT_DIR FEEL_SCRIPT NOTCH_SCRIPT EFFECT_CHECK DRIFT_SCRIPT DUST_SCRIPT
game=$1 count=$2 out=$3 feel=$4 notch=$5 effect=$6 drift=$7 dust=$8
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
rm -f "$out"/hood_view.png "$out"/crash_sparks*.png "$out"/hud_notch.png "$out"/drift_fx*.png "$out"/dust_fx*.png
sed "s|@OUT@|$out|g" "$feel" > "$out/feel_screens.script"
sed "s|@OUT@|$out|g" "$notch" > "$out/hud_notch.script"
sed "s|@OUT@|$out|g" "$drift" > "$out/drift_fx.script"
sed "s|@OUT@|$out|g" "$dust" > "$out/dust_fx.script"
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --script "$out/feel_screens.script" --prefs :memory: --scene Drift --car 8 --width 1280 --height 720 \
  > "$out/feel_screens.replies" || exit 1
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 2400x1200x24" \
  "$game" --script "$out/hud_notch.script" --prefs :memory: --scene Drift --car 8 --width 2340 --height 1080 \
  --safe-area 132,0,2208,1080 > "$out/hud_notch.replies" || exit 1
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --script "$out/drift_fx.script" --prefs :memory: --scene Drift --car 8 --width 1280 --height 720 --max-fps 0 \
  > "$out/drift_fx.replies" || exit 1
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --script "$out/dust_fx.script" --prefs :memory: --scene Game --car 8 --width 1280 --height 720 --max-fps 0 \
  > "$out/dust_fx.replies" || exit 1
replies="$out/feel_screens.replies $out/hud_notch.replies $out/drift_fx.replies $out/dust_fx.replies"
cat $replies
if grep -q '"ok":false' $replies; then echo "FAIL a request was refused"; exit 1; fi
grep -q '"value":true' "$out/feel_screens.replies" || { echo "FAIL the car did not hit the wall"; exit 1; }
[ "$(grep -c '"value":true' "$out/dust_fx.replies")" = 2 ] || { echo "FAIL the car was not raising dust on the dirt lot"; exit 1; }
fail=0
# Hood view: car 8's purple bonnet is a strip at the bottom, not most of the picture, and the road fills the
# middle of the view.
"$count" "$out/hood_view.png" 0 0 1 1 70 150 10 80 130 230 0 230000 || fail=1
"$count" "$out/hood_view.png" 0.1 0.6 0.9 0.78 45 115 45 115 50 125 110000 || fail=1
# The crash: hot yellow-white specks around the car, away from the HUD's white labels, in one of the six frames
# after the speed is set (a window's frames take as long as they take); that one is kept as crash_sparks.png.
sparks=0
for n in 1 2 3 4 5 6; do
  if "$count" "$out/crash_sparks_$n.png" 0.15 0.25 0.8 0.8 225 255 185 255 60 215 40; then
    cp "$out/crash_sparks_$n.png" "$out/crash_sparks.png"; sparks=1; break
  fi
done
[ $sparks = 1 ] || { echo "FAIL no sparks after the crash"; fail=1; }
# A quarter of a second on, the burst has flown out round the car as a shower of hot streaks.
"$count" "$out/crash_sparks_flying.png" 0.15 0.25 0.8 0.8 225 255 185 255 60 215 1000 || fail=1
# The drift: the smoke behind the car changes the road softly (no square edge where a puff ends), and the marks
# make the road darker where they lie; the HUD's speed readout is the same in both shots, so it changes nothing.
"$effect" "$out/drift_fx_with.png" "$out/drift_fx_nosmoke.png" 0 0.45 0.7 0.85 soft 5000 || fail=1
"$effect" "$out/drift_fx_nosmoke.png" "$out/drift_fx_nomarks.png" 0.3 0.5 0.9 1 darker 1500 || fail=1
# The dirt lot: a brown-grey trail behind the car.
"$effect" "$out/dust_fx_with.png" "$out/dust_fx_without.png" 0.2 0.4 0.8 0.95 dust 500 || fail=1
# The notch: no part of the yellow coin icon in the 132 covered pixels, all of it just right of them.
"$count" "$out/hud_notch.png" 0 0 0.0564 0.2 200 255 150 235 0 90 0 0 || fail=1
"$count" "$out/hud_notch.png" 0.0564 0 0.15 0.2 200 255 150 235 0 90 300 || fail=1
exit $fail
