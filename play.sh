#!/usr/bin/env bash
# Installs what is missing, builds a release build in build/ and runs the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quorrel
if [ $# -eq 0 ]; then
  set -- --headless --scene AimTest
fi
exec build/quorrel "$@"
