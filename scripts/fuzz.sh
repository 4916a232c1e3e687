#!/usr/bin/env bash
# Mutated scene files against the sanitizer build for a while (default 10 minutes): scripts/fuzz.sh [SECONDS] [SEED]
# Prints one line of figures; a crash leaves its input in the output folder as current.json.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${2:-1}
bash scripts/build.sh --sanitize --target scene_fuzz >/dev/null
out=${TMPDIR:-/tmp}/skidline-fuzz-$seed
export SKIDLINE_ASSETS="$PWD/assets"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
build-asan/tests/fuzz/scene_fuzz --seconds "$seconds" --seed "$seed" --frames 20 --out "$out"
