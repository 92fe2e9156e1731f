#!/usr/bin/env bash
# Installs what is missing, builds a release build in build/ and runs the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorrel
# With no arguments: the game in a window when there is a display; without one, a whole
# computer-against-computer match, headless, printed to the terminal.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): playing the computer match headless."
  set -- --headless --cpu-vs-cpu
fi
exec build/quorrel "$@"
