#!/usr/bin/env bash
# Installs every Debian package Skidline needs to build, run and test. Does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgl-dev libgl1-mesa-dev libgl1-mesa-dri libegl-mesa0  # libgl-dev: GL/glcorearb.h, the GL types and enums
  libbullet-dev libopenal-dev libsqlite3-dev
  libglm-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libstb-dev
  libfontconfig-dev fontconfig fonts-dejavu-core
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth
  python3 python3-matplotlib  # scripts/telemetry.py plots; bench/figures.py and scripts/soak.py drive the game
  python3-pil  # scripts/hud_icons.py draws the HUD's icon atlas
  time  # bench/figures.py: peak memory from /usr/bin/time -v
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
