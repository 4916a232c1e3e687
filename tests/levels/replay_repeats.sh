#!/bin/sh
# Replays a recorded drive of a level with traffic several times and checks that every run ends the same: the car
# and each traffic car in the same place, to the last digit. The traffic is only worth timing if it keeps its
# rhythm from run to run.
# Usage: replay_repeats.sh SKIDLINE N DRIVE_SCRIPT TIMES
game=$1 n=$2 drive=$3 times=$4
run() { "$game" --headless --script - --prefs :memory: --car 0 --scene "Level $n" 2>/dev/null; }
cars=$(echo '{"do":"find","type":"AIController"}' | run | sed 's/.*"objects":\[\(.*\)\].*/\1/; s/","/"\n"/g')
[ -n "$cars" ] || { echo "FAIL Level $n has no traffic"; exit 1; }
ends() {
  { cat "$drive"
    echo '{"do":"state","object":"@Controller"}'
    echo "$cars" | while read -r c; do echo "{\"do\":\"state\",\"object\":$c}"; done
    echo '{"do":"quit"}'; } | run | tail -n "$(( $(echo "$cars" | wc -l) + 2 ))"
}
first=$(ends)
echo "$first" | grep -q '"ok":false' && { echo "$first"; echo "FAIL a request was refused"; exit 1; }
i=1
while [ "$i" -lt "$times" ]; do
  again=$(ends)
  [ "$again" = "$first" ] || { echo "FAIL run $((i + 1)) ended elsewhere"; echo "$again"; exit 1; }
  i=$((i + 1))
done
echo "$first" | head -2
echo "ok: $times runs ended alike"
