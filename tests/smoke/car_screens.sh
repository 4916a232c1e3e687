#!/bin/sh
# Each of the ten cars on the garage podium in a real window under Xvfb with software GL, at a phone size
# (2340x1080) and a desktop size (1920x1080). Each picture is checked where its car stands: the body's paint
# covers part of the podium, the cabin shows window glass, and the left tail light shows its own red where it
# stands proud of the tail; then each car in the drift arena from the chase camera. Exits 77 (skipped) when Xvfb is missing.
# Usage: car_screens.sh SKIDLINE PIXEL_CHECK REGION_CHECK PIXEL_COUNT OUT_DIR SCRIPT
game=$1 pixel=$2 region=$3 count=$4 out=$5 script=$6
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
glass="0.12 0.2 0.3"  # assets/materials/car_glass.json

# check_car WHERE N PICTURE W H  BODY_BOX(4) R G B PAINT_SHARE PAINT_PIXELS  GLASS_BOX(4) GLASS_SHARE  LX LY LR LG LB
# Paint with a hue is found by its hue; white and grey paint by its brightness range (lit to shaded). Glass by its
# blue tint, more saturated (0.09) than the garage's blue-grey walls. The light by its own colour at its point.
check_car() {
  where=$1 n=$2 p=$3 pw=$4 ph=$5 x0=$6 y0=$7 x1=$8 y1=$9
  shift 9
  br=$1 bg=$2 bb=$3 share=$4 pixels=$5 gx0=$6 gy0=$7 gx1=$8 gy1=$9
  shift 9
  gshare=$1 lx=$2 ly=$3 lr=$4 lg=$5 lb=$6
  sat=$(echo "$br $bg $bb" | awk '{mx=$1; mn=$1; for(k=2;k<=3;k++){if($k>mx)mx=$k; if($k<mn)mn=$k}; print (mx-mn>=0.2)?1:0}')
  if [ "$sat" = 1 ]; then
    "$region" "$p" "$pw" "$ph" "$x0" "$y0" "$x1" "$y1" "$br" "$bg" "$bb" "$share" || { echo "FAIL car $n: too little body paint ($where)"; exit 1; }
  else
    set -- $(echo "$br $bg $bb" | awk '{for(k=1;k<=3;k++){lo=int($k*255*0.45); hi=int($k*255*1.25); if(hi>255)hi=255; printf "%d %d ", lo, hi}}')
    "$count" "$p" "$x0" "$y0" "$x1" "$y1" "$@" "$pixels" || { echo "FAIL car $n: too little body paint ($where)"; exit 1; }
  fi
  "$region" "$p" "$pw" "$ph" "$gx0" "$gy0" "$gx1" "$gy1" $glass "$gshare" 0.09 || { echo "FAIL car $n: no window glass ($where)"; exit 1; }
  "$pixel" "$p" "$lx" "$ly" "$lr" "$lg" "$lb" 0.1 || { echo "FAIL car $n: no light where it stands ($where)"; exit 1; }
}
for size in 2340x1080 1920x1080; do
  w=${size%x*} h=${size#*x}
  rm -f "$out"/car?_"$size.png"
  sed "s|@OUT@|$out|g; s|@SIZE@|$size|g" "$script" > "$out/car_screens_$size.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$game" --script "$out/car_screens_$size.script" --prefs :memory: --width "$w" --height "$h" \
    > "$out/car_screens_$size.replies" || exit 1
  if grep -q '"ok":false' "$out/car_screens_$size.replies"; then
    cat "$out/car_screens_$size.replies"; echo "FAIL a request was refused ($size)"; exit 1
  fi
  # The screen points come in pairs, body then tail light, one pair for each car in turn.
  grep '"inFront"' "$out/car_screens_$size.replies" |
    sed 's/.*"color":\[\([^],]*\),\([^],]*\),\([^],]*\),[^]]*\].*"inFront":\([a-z]*\).*"x":\([-0-9.e]*\),"y":\([-0-9.e]*\).*/\1 \2 \3 \4 \5 \6/' \
    > "$out/car_points_$size.txt"
  [ "$(wc -l < "$out/car_points_$size.txt")" -eq 20 ] || { echo "FAIL expected 20 screen points ($size)"; exit 1; }
  i=0
  while [ $i -lt 10 ]; do
    p="$out/car${i}_$size.png"
    set -- $(sed -n "$((2 * i + 1))p" "$out/car_points_$size.txt")
    br=$1 bg=$2 bb=$3 bfront=$4 bx=$5 by=$6
    set -- $(sed -n "$((2 * i + 2))p" "$out/car_points_$size.txt")
    lr=$1 lg=$2 lb=$3 lfront=$4 lx=$5 ly=$6
    [ "$bfront" = true ] && [ "$lfront" = true ] || { echo "FAIL car $i is behind the garage camera ($size)"; exit 1; }
    check_car "$size" $i "$p" "$w" "$h" 0.3 0.3 0.7 0.62 "$br" "$bg" "$bb" 0.06 $((w * h / 100)) \
      0.35 0.3 0.65 0.5 0.015 "$lx" "$ly" "$lr" "$lg" "$lb"
    i=$((i + 1))
  done
done
# The same ten cars in the drift arena's daylight, from the chase camera: paint where the body shows, glass in the
# cabin above it, and the left brake light's red.
w=1280 h=720
arena="$out/car_arena.script"
echo '{"do":"ads","consent":true,"loadSeconds":0.1}' > "$arena"
i=0
while [ $i -lt 10 ]; do
  cat >> "$arena" <<EOS
{"do":"setprefs","key":"SelectedVehicle","value":$i}
{"do":"load","scene":"Drift"}
{"do":"seconds","t":1.5}
{"do":"screenshot","path":"$out/car${i}_arena.png"}
{"do":"screenpoint","object":"Car$i/Body Meshes/Body"}
{"do":"screenpoint","object":"Car$i/Brake Lights/Brake Light L"}
EOS
  i=$((i + 1))
done
echo '{"do":"quit"}' >> "$arena"
rm -f "$out"/car?_arena.png
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
  "$game" --script "$arena" --prefs :memory: --width "$w" --height "$h" > "$out/car_arena.replies" || exit 1
if grep -q '"ok":false' "$out/car_arena.replies"; then
  cat "$out/car_arena.replies"; echo "FAIL a request was refused (arena)"; exit 1
fi
grep '"inFront"' "$out/car_arena.replies" |
  sed 's/.*"color":\[\([^],]*\),\([^],]*\),\([^],]*\),[^]]*\].*"inFront":\([a-z]*\).*"x":\([-0-9.e]*\),"y":\([-0-9.e]*\).*/\1 \2 \3 \4 \5 \6/' \
  > "$out/car_arena_points.txt"
[ "$(wc -l < "$out/car_arena_points.txt")" -eq 20 ] || { echo "FAIL expected 20 screen points (arena)"; exit 1; }
i=0
while [ $i -lt 10 ]; do
  p="$out/car${i}_arena.png"
  set -- $(sed -n "$((2 * i + 1))p" "$out/car_arena_points.txt")
  br=$1 bg=$2 bb=$3 bfront=$4 bx=$5 by=$6
  set -- $(sed -n "$((2 * i + 2))p" "$out/car_arena_points.txt")
  lr=$1 lg=$2 lb=$3 lfront=$4 lx=$5 ly=$6
  [ "$bfront" = true ] && [ "$lfront" = true ] || { echo "FAIL car $i is behind the chase camera (arena)"; exit 1; }
  # A box round the body's point, below the horizon, so neither sky nor hills can stand in for paint or glass.
  set -- $(echo "$bx $by $w $h" | awk '{x=$1/$3; y=$2/$4; printf "%.3f %.3f %.3f %.3f", x-0.09, y-0.13, x+0.09, y+0.06}')
  check_car arena $i "$p" "$w" "$h" "$@" "$br" "$bg" "$bb" 0.1 $((w * h / 400)) "$@" 0.01 "$lx" "$ly" "$lr" "$lg" "$lb"
  i=$((i + 1))
done
echo "car screens checked"
