#!/bin/sh
# Plays the stunt park and the test drive in a real window under Xvfb with software GL, at a phone's size and a
# desktop's, and checks the pictures: the stunt park's first gantry with its red hammer heads ahead of the car, and
# the test drive's countdown in red at the top of the screen. Exits 77 (skipped) when Xvfb is missing.
# Usage: park_screens.sh SKIDLINE PNG_CHECK PNG_REGION OUT_DIR SCRIPT_DIR
game=$1 check=$2 region=$3 out=$4 scripts=$5
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
mkdir -p "$out"
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=4
status=0
for size in phone:2340x1080 desktop:1280x720; do
  name=${size%%:*} dims=${size#*:}
  w=${dims%x*} h=${dims#*x}
  for scene in stunt:Stunt test_drive:TestDrive; do
    file=${scene%%:*} title=${scene#*:}
    png="$out/${file}_$name.png"
    rm -f "$png"
    sed "s|@OUT@|$png|g" "$scripts/${file}_screen.script" > "$out/${file}_$name.script"
    xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$game" --script "$out/${file}_$name.script" --prefs :memory: \
      --scene "$title" --car 2 --width "$w" --height "$h" > "$out/${file}_$name.replies" || { status=1; continue; }
    if grep -q '"ok":false' "$out/${file}_$name.replies"; then
      cat "$out/${file}_$name.replies"
      echo "FAIL a request was refused"
      status=1
      continue
    fi
    "$check" "$png" || status=1
    if [ "$file" = stunt ]; then
      # The hammer heads' lit red faces hang in the upper middle of the view.
      "$region" "$png" 0.30 0.00 0.70 0.45 220 35 30 50 0.0015 || status=1
    else
      # The countdown, pure red, under the drift total at the top.
      "$region" "$png" 0.40 0.12 0.60 0.30 255 0 0 40 0.05 || status=1
    fi
  done
done
exit $status
