#!/bin/sh
# Installs what is missing, builds, and runs every test through ctest.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${AUREVO_BUILD_DIR:-$ROOT/build}
"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh"
# The web engine's sandbox cannot run as root; only then is it turned off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
