#!/bin/sh
# Installs what is missing, builds, and starts the suite. Without a display it runs
# under a virtual one (Xvfb), saves a screenshot once the launcher shows and says
# where; the suite then runs until Ctrl+C (or for AUREVO_RUN_SECONDS seconds).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${AUREVO_BUILD_DIR:-$ROOT/build}
"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh"
APP="$BUILD/app/cindervale-aurevo"
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$APP"
fi

OUT=$(mktemp -d /tmp/aurevo-run.XXXXXX)
# -displayfd picks a free display number and tells us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$OUT/display" 2>"$OUT/xvfb.log" &
XVFB=$!
i=0
while [ ! -s "$OUT/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
export DISPLAY=":$(cat "$OUT/display")"
export QT_QPA_PLATFORM=xcb
"$APP" >"$OUT/suite.log" 2>&1 &
SUITE=$!
cleanup() { kill "$SUITE" 2>/dev/null || true; kill "$XVFB" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

# The launcher is the only window of 355 x 299 pixels.
i=0
until xwininfo -root -tree 2>/dev/null | grep -q '355x299'; do
  if ! kill -0 "$SUITE" 2>/dev/null; then echo "The suite ended early; see $OUT/suite.log" >&2; exit 1; fi
  i=$((i + 1)); [ $i -lt 300 ] || { echo "The launcher did not show; see $OUT/suite.log" >&2; exit 1; }
  sleep 0.1
done
sleep 1 # let it paint
import -window root "$OUT/launcher.png"
echo "The suite runs on virtual display $DISPLAY."
echo "Screenshot of the launcher: $OUT/launcher.png"
if [ -n "${AUREVO_RUN_SECONDS:-}" ]; then
  sleep "$AUREVO_RUN_SECONDS"
else
  echo "Press Ctrl+C to stop it."
  wait "$SUITE" || true
fi
