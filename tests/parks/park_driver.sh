#!/bin/sh
# Drives a park through the game's own scripted driver (headless): each reply line must match the pattern on the
# same line of the expectation file (extended regular expressions).
# Usage: park_driver.sh SKIDLINE SCENE SCRIPT EXPECT
game=$1 scene=$2 script=$3 expect=$4
replies=$("$game" --headless --script "$script" --prefs :memory: --scene "$scene" 2>/dev/null) || { echo "FAIL the game exited with an error"; exit 1; }
echo "$replies" | cut -c1-300
n=$(wc -l < "$expect")
got=$(echo "$replies" | wc -l)
[ "$got" -eq "$n" ] || { echo "FAIL $got replies, expected $n"; exit 1; }
i=1
while [ "$i" -le "$n" ]; do
  want=$(sed -n "${i}p" "$expect")
  line=$(echo "$replies" | sed -n "${i}p")
  echo "$line" | grep -Eq -- "$want" || { echo "FAIL reply $i does not match $want"; exit 1; }
  i=$((i + 1))
done
echo ok
