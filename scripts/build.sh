#!/usr/bin/env bash
# Configures and builds Skidline into build/ (or build-asan/ with --sanitize). Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  extra=(-DSKIDLINE_SANITIZE=ON -DSKIDLINE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  shift
fi
jobs=${SKIDLINE_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "$@"
