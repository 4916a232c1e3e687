#!/bin/sh
# Plays the free-roam city in a real window under Xvfb with software GL and checks what the player sees:
#   city_phone_junction.png (2340x1080) and city_junction.png (1280x720): the chase camera just short of the busy
#     junction south of the centre, with traffic about; at least one traffic car on screen shows its paint;
#   city_lake.png (1280x720): the start out of town facing the lake; at least one boat's cabin shows.
# Exits 77 (skipped) when Xvfb is missing. Usage: city_screens.sh SKIDLINE PNG_CHECK PIXEL_CHECK OUT_DIR
game=$1 check=$2 pixel=$3 out=$4
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"

# run NAME SEED WIDTH HEIGHT OBJECT-PATTERN COUNT: after the loading cover has gone, six screenshots a few frames
# apart, each followed by where each of COUNT objects (the pattern with @ for 0..COUNT-1) shows on it. The frames step
# in game time, so a slow or loaded machine takes the same pictures as a fast one; a car can still stand behind a
# building or the player's car. The first picture in which one of them shows its paint is kept as NAME.png.
run() {
  name=$1 seed=$2 w=$3 h=$4 pattern=$5 count=$6
  rm -f "$out/$name.png" "$out/$name"_*.png
  {
    # Enough frames for a second of game time however fast the window draws: the loading cover goes after one.
    echo '{"do":"frames","n":120,"fixed":true}'
    for shot in 0 1 2 3 4 5; do
      echo "{\"do\":\"screenshot\",\"path\":\"$out/${name}_$shot.png\"}"
      i=0
      while [ $i -lt "$count" ]; do
        echo "{\"do\":\"screenpoint\",\"object\":\"$(echo "$pattern" | sed "s/@/$i/")\"}"
        i=$((i + 1))
      done
      echo '{"do":"frames","n":12,"fixed":true}'
    done
    echo '{"do":"quit"}'
  } > "$out/$name.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$game" --script "$out/$name.script" --prefs :memory: --scene Game --car 8 --seed "$seed" --width "$w" --height "$h" \
    > "$out/$name.replies" || { echo "FAIL $name: the game did not run"; return 1; }
  if grep -q '"ok":false' "$out/$name.replies"; then echo "FAIL $name: a request was refused"; cat "$out/$name.replies"; return 1; fi
  # Any candidate in front of the camera, on the picture and within 80 m whose paint shows at its centre will do.
  picture=""
  grep -E '"path"|"inFront":true' "$out/$name.replies" | while read -r line; do
    case $line in
      *'"path"'*) picture=$(echo "$line" | sed 's/.*"path":"\([^"]*\)".*/\1/'); "$check" "$picture" || echo "blank $picture"; continue ;;
    esac
    x=$(echo "$line" | sed 's/.*"x":\([-0-9.e]*\).*/\1/')
    y=$(echo "$line" | sed 's/.*"y":\([-0-9.e]*\).*/\1/')
    d=$(echo "$line" | sed 's/.*"depth":\([-0-9.e]*\).*/\1/')
    rgb=$(echo "$line" | sed 's/.*"color":\[\([-0-9.e]*\),\([-0-9.e]*\),\([-0-9.e]*\),.*/\1 \2 \3/')
    if awk -v x="$x" -v y="$y" -v d="$d" -v w="$w" -v h="$h" 'BEGIN { exit !(x > 4 && y > 4 && x < w - 4 && y < h - 4 && d < 80) }'; then
      # shellcheck disable=SC2086
      if "$pixel" "$picture" "$x" "$y" $rgb; then echo "found $picture"; break; fi
    fi
  done > "$out/$name.found"
  cat "$out/$name.found"
  if grep -q '^blank' "$out/$name.found"; then echo "FAIL $name: a blank picture"; return 1; fi
  kept=$(sed -n 's/^found //p' "$out/$name.found")
  [ -n "$kept" ] || { echo "FAIL $name: none of them shows in any picture"; return 1; }
  cp "$kept" "$out/$name.png"
  return 0
}

run city_phone_junction 2 2340 1080 "Traffic/Traffic Car @/Body Meshes/Body" 10 &&
  run city_junction 2 1280 720 "Traffic/Traffic Car @/Body Meshes/Body" 10 &&
  run city_lake 11 1280 720 "Boats/Boat @/Cabin" 2
