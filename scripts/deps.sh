#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing.
set -euo pipefail
PACKAGES=(build-essential cmake pkg-config
  libglm-dev libbullet-dev librecast-dev nlohmann-json3-dev libfmt-dev libcli11-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # window, input, sound, text
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev fonts-dejavu-core
  # an OpenGL context without a display: EGL with Mesa's software renderer
  libegl-dev libegl1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  # video decoding
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # the fuzz target over the data readers
  clang libclang-rt-14-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
