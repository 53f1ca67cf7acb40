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
  # No display: the bot plays five levels on the virtual clock and prints what happens.
  set -- --headless --levels 5
fi
exec ./build/app/webgrab "$@"
