#!/usr/bin/env bash
# Redraws every picture of README.md and docs/ with the command docs/pictures.txt gives it,
# each in a new empty data folder, with no display needed (SDL's offscreen EGL driver).
#   scripts/draw-pictures.sh [PICTURE...]   only the pictures named (docs/menu.png ...)
# WEBGRAB names the program to draw with (default: build/dev/webgrab, else build/app/webgrab).
set -euo pipefail
cd "$(dirname "$0")/.."

webgrab="${WEBGRAB:-}"
if [ -z "$webgrab" ]; then
  for candidate in build/dev/webgrab build/app/webgrab; do
    if [ -x "$candidate" ]; then
      webgrab="$candidate"
      break
    fi
  done
fi
if [ -z "$webgrab" ] || [ ! -x "$webgrab" ]; then
  echo "draw-pictures: no webgrab program: build one (cmake --build --preset dev) or set WEBGRAB" >&2
  exit 1
fi

wanted=" $* "
drawn=0
while read -r picture arguments; do
  case "$picture" in '' | '#'*) continue ;; esac
  if [ $# -gt 0 ] && [[ "$wanted" != *" $picture "* ]]; then
    continue
  fi
  data="$(mktemp -d)"
  # shellcheck disable=SC2086 # the arguments are words of the list, split on purpose
  if ! env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$webgrab" --screenshot "$picture" $arguments \
    --data-dir "$data" -q > "$data/run.log" 2>&1; then
    echo "draw-pictures: $picture failed; its log:" >&2
    cat "$data/run.log" >&2
    exit 1
  fi
  rm -rf "$data"
  echo "$picture: webgrab --screenshot $picture $arguments --data-dir \"\$(mktemp -d)\""
  drawn=$((drawn + 1))
done < docs/pictures.txt
if [ "$drawn" -eq 0 ]; then
  echo "draw-pictures: docs/pictures.txt lists none of: $*" >&2
  exit 1
fi
