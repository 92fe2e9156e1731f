#!/usr/bin/env bash
# Builds an optimized release build in a folder, guided by a profile of one headless computer match:
# a counting build plays the match, then the folder is built again from the counts. The profile is
# made again only when the sources changed since it was made.
#   scripts/build-release.sh FOLDER [cmake options...] -- TARGET...
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/build-release.sh FOLDER [cmake options...] -- TARGET..." >&2
  exit 64
fi
dir=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(quorrel)
jobs=$(nproc)

sources=$(find CMakeLists.txt engine Scripts Behaviors -type f \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) \
            -print0 | sort -z | xargs -0 sha1sum | sha1sum | cut -d' ' -f1)
stamp="$dir/profile.stamp"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sources" ]; then
  echo "Profiling one headless match for the optimized build (again only when the sources change)..."
  rm -f "$stamp"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORREL_PROFILE=generate "${options[@]}" >/dev/null
  find "$dir" -name '*.gcda' -delete
  cmake --build "$dir" -j"$jobs" --target quorrel
  "$dir/quorrel" --headless --cpu-vs-cpu --seed 1 >/dev/null
  echo "$sources" >"$stamp"
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORREL_PROFILE=use "${options[@]}" >/dev/null
cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
