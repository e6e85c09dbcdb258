#!/bin/sh
# Configures (once) and builds the suite, its tests and benchmarks into build/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${AUREVO_BUILD_DIR:-$ROOT/build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j "$(nproc)"
