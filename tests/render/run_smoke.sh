#!/bin/sh
# Runs render_smoke in a virtual X display with Mesa's software GL. Exits 77 (skipped) when Xvfb is missing.
# Usage: run_smoke.sh PROGRAM [ARGS...]
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so no window can be opened here"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
