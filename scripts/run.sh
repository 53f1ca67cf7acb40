#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game: in a window when a
# display is present, with the headless runner otherwise. Extra arguments go to webgrab.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/webgrab "$@"
