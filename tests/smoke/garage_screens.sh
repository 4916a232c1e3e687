#!/bin/sh
# The garage in a real window under Xvfb with software GL, at a phone size (2340x1080) and a tablet size
# (2048x1536): the garage, the body paint view with a blue preview, the rim paint view, the settings panel and an
# advert on screen. Each picture is checked where its subject is. Exits 77 (skipped) when Xvfb is missing.
# Usage: garage_screens.sh SKIDLINE PNG_CHECK REGION_CHECK OUT_DIR SCRIPT
game=$1 check=$2 region=$3 out=$4 script=$5
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
for size in 2340x1080 2048x1536; do
  w=${size%x*} h=${size#*x}
  rm -f "$out"/garage_*"_$size.png" "$out/garage_$size.png"
  sed "s|@OUT@|$out|g; s|@SIZE@|$size|g" "$script" > "$out/garage_screens_$size.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$game" --script "$out/garage_screens_$size.script" --prefs :memory: --width "$w" --height "$h" \
    > "$out/garage_screens_$size.replies" || exit 1
  if grep -q '"ok":false' "$out/garage_screens_$size.replies"; then
    cat "$out/garage_screens_$size.replies"; echo "FAIL a request was refused ($size)"; exit 1
  fi
  # The advert is on screen when its picture is taken.
  tail -2 "$out/garage_screens_$size.replies" | head -1 | grep -q '"onScreen":true' || { echo "FAIL no advert on screen ($size)"; exit 1; }
  p="$out/garage"
  "$check" "${p}_$size.png" || exit 1
  # The red starter car in the middle of the garage, blue once previewed in the paint view.
  "$region" "${p}_$size.png" "$w" "$h" 0.4 0.35 0.6 0.55 0.78 0.09 0.07 0.2 || exit 1
  "$region" "${p}_body_$size.png" "$w" "$h" 0.4 0.35 0.6 0.55 0.1 0.3 0.8 0.2 || exit 1
  # The rim view: gold on the wheels (in the shade of the arches) once the gold rims are previewed, none with the
  # black ones.
  "$check" "${p}_rim_$size.png" || exit 1
  "$region" "${p}_rim_$size.png" "$w" "$h" 0.3 0.4 0.7 0.65 0.85 0.65 0.2 0.001 0.06 || exit 1
  if "$region" "${p}_rim_black_$size.png" "$w" "$h" 0.3 0.4 0.7 0.65 0.85 0.65 0.2 0.001 0.06 >/dev/null; then
    echo "FAIL gold shows on the black rims ($size)"; exit 1
  fi
  # Settings: the chosen quality (Medium) is tinted orange in the middle of the panel.
  "$region" "${p}_settings_$size.png" "$w" "$h" 0.45 0.3 0.55 0.45 0.95 0.55 0.08 0.2 || exit 1
  # The advert: its red close button in the top right corner, the garage dimmed under it.
  "$region" "${p}_advert_$size.png" "$w" "$h" 0.85 0 1 0.2 0.8 0.15 0.12 0.05 || exit 1
done
echo "garage screens checked"
