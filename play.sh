#!/usr/bin/env bash
# Installs what is missing, builds an optimized release build in build/ and runs the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build-release.sh build -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF -- quorrel
# With no arguments: the game in a window when there is a display; without one, a whole
# computer-against-computer match, headless, printed to the terminal.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): playing the computer match headless."
  set -- --headless --cpu-vs-cpu
fi
exec build/quorrel "$@"
