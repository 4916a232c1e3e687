#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests. --sanitize builds with address and
# undefined-behaviour sanitizers (in build-asan/) and runs the tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
mode=()
dir=build
preload=()
if [ "${1:-}" = "--sanitize" ]; then
  mode=(--sanitize)
  dir=build-asan
  # Leaks count as failures; only those inside system libraries are suppressed, by name, in scripts/lsan.supp.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
  # The software GL driver is unloaded when a window closes, which leaves what it allocated unnamed ("unknown
  # module") in leak reports of the window tests. Loaded from the start it stays until the end, like any library.
  arch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
  for lib in "/lib/$arch/libGLX_mesa.so.0" "/usr/lib/$arch/dri/swrast_dri.so"; do
    if [ -e "$lib" ]; then preload+=("$lib"); fi
  done
  if [ ${#preload[@]} -gt 0 ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"; fi
fi
bash scripts/build.sh "${mode[@]}"
jobs=${SKIDLINE_JOBS:-$(nproc 2>/dev/null || echo 2)}
# SKIDLINE_JOBS caps the parallel builds and tests on a shared machine.
LD_PRELOAD="${preload[*]}${LD_PRELOAD:+ $LD_PRELOAD}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
