#!/usr/bin/env bash
# Builds the data-reader fuzzer with clang (AddressSanitizer, libFuzzer) in build-fuzz/ and runs it
# for SECONDS (default 60) on the shipped files. Finds land in build-fuzz/finds/; each one that is
# a real fault goes under tests/game/Fuzz/regressions/ once it is mended.
#   fuzz/run.sh [SECONDS] [WORKERS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
workers="${2:-1}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ not found (scripts/deps.sh installs it)" >&2
  exit 1
fi
# -O1: a quicker build, and still fast enough to fuzz.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DQUORREL_SANITIZE=ON -DQUORREL_FUZZ=ON -DQUORREL_TESTS=OFF -DQUORREL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_readers
mkdir -p build-fuzz/corpus build-fuzz/finds
QUORREL_FUZZ_SEEDS=build-fuzz/seeds ./build-fuzz/fuzz_readers
ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/fuzz_readers build-fuzz/corpus build-fuzz/seeds tests/game/Fuzz/regressions \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=200000 \
  -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix=build-fuzz/finds/
