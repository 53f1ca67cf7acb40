#!/usr/bin/env bash
# Installs what playing needs (the runtime and build packages only), builds the two programs
# with the app preset (optimised; no tests, no benchmarks) and starts the game: in a window when
# a display is present, with the headless runner otherwise. Extra arguments go to webgrab.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh run
cmake --preset app >/dev/null
cmake --build --preset app
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: the bot plays ten levels on the virtual clock and prints what happens; the
  # tenth level's break is the first that the interstitial's 30 s pause lets through.
  set -- --headless --levels 10
fi
exec ./build/app/webgrab "$@"
