#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests. --sanitize builds with address and
# undefined-behaviour sanitizers (in build-asan/) and runs the tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
mode=()
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  mode=(--sanitize)
  dir=build-asan
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
fi
bash scripts/build.sh "${mode[@]}"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
