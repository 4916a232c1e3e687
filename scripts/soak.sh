#!/usr/bin/env bash
# Random driver input over every scene against the sanitizer build (default 15 minutes): scripts/soak.sh [MINUTES] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-15}
seed=${2:-1}
bash scripts/build.sh --sanitize --target skidline >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
python3 scripts/soak.py --binary build-asan/app/skidline --minutes "$minutes" --seed "$seed" \
  --log "${TMPDIR:-/tmp}/skidline-soak-$seed.stderr"
