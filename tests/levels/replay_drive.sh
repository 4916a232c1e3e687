#!/bin/sh
# Replays a recorded drive of a level (the keyboard axes held frame by frame, headless) through the game's own
# scripted driver, and checks that it reaches the goal: the level is completed, the first-time reward is paid once
# and the progress stands at the level's position in the scene list less one.
# Usage: replay_drive.sh SKIDLINE N DRIVE_SCRIPT [CAR]   (CAR: the car the drive was recorded with, 0 when left out)
game=$1 n=$2 drive=$3 car=${4:-0}
replies=$( { cat "$drive"
  echo '{"do":"seconds","t":2}'
  echo '{"do":"get","object":"Goal","component":"LevelManager","field":"coinBool"}'
  echo '{"do":"prefs","key":"Currency"}'
  echo '{"do":"prefs","key":"Level"}'
  echo '{"do":"time"}'
  echo '{"do":"quit"}'; } | "$game" --headless --script - --prefs :memory: --car "$car" --scene "Level $n" 2>/dev/null) ||
  { echo "FAIL the game exited with an error"; exit 1; }
if echo "$replies" | grep -q '"ok":false'; then echo "$replies" | grep '"ok":false'; echo "FAIL a request was refused"; exit 1; fi
count=$(echo "$replies" | wc -l)
line() { echo "$replies" | sed -n "$((count - $1))p"; }
done=$(line 4) currency=$(line 3) level=$(line 2) time=$(line 1)
echo "$done"; echo "$currency"; echo "$level"; echo "$time"
echo "$time" | grep -q "\"scene\":\"Level $n\"" || { echo "FAIL not in Level $n at the end"; exit 1; }
[ "$done" = '{"ok":true,"value":true}' ] || { echo "FAIL the drive did not reach the goal"; exit 1; }
[ "$currency" = '{"ok":true,"value":5000}' ] || { echo "FAIL the reward was not paid exactly once"; exit 1; }
b=$(echo "$time" | sed 's/.*"buildIndex":\([0-9]*\).*/\1/')
[ "$level" = "{\"ok\":true,\"value\":$((b - 1))}" ] || { echo "FAIL progress is not $((b - 1))"; exit 1; }
echo ok
