#!/usr/bin/env bash
# Installs what is missing, builds the given preset (dev by default) and runs its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/bootstrap.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
# The tests run on every core of the machine.
ctest --preset "$preset" --parallel "$(nproc)"
