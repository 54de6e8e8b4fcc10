#!/usr/bin/env bash
# build.sh <build dir> [cmake options...] [-- targets...]: configures one tree
# and builds the targets named after "--", or everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
targets=()
if [ $# -gt 0 ]; then
  shift
  for t in "$@"; do targets+=(--target "$t"); done
fi
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$root/$dir" -j2 "${targets[@]}"
