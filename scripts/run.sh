#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game: in a window when a
# display is present, with the headless runner otherwise. Extra arguments go to webgrab.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: the bot plays five levels on the virtual clock and prints what happens.
  set -- --headless --levels 5
fi
exec ./build/release/webgrab "$@"
