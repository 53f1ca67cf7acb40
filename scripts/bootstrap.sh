#!/usr/bin/env bash
# Installs the Debian packages webgrab builds, tests and runs with. Safe to run again:
# packages already present are skipped, and apt is not touched when nothing is missing.
# Arguments name further packages to install the same way (.ci/run's checkers).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libbullet-dev libglm-dev nlohmann-json3-dev libspdlog-dev libsqlite3-dev sqlite3
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev libimgui-dev
  libcli11-dev fonts-dejavu-core xvfb xauth
  libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-14 libclang-rt-14-dev
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present"
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "bootstrap: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
