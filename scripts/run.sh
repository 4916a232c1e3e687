#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: in a window where there is a display, headless otherwise.
# Any arguments go to the game (see README.md), e.g. scripts/run.sh --scene "Proving Ground".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --target skidline
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]:-} " in *" --headless "*) ;; *) args=(--headless "${args[@]}") ;; esac
  case " ${args[*]} " in *" --frames "*|*" --script "*) ;; *)
    echo "No display: running headless for 600 frames (give --frames N or --script FILE to choose)." >&2
    args+=(--frames 600) ;;
  esac
fi
exec build/app/skidline "${args[@]}"
