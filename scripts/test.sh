#!/usr/bin/env bash
# Installs what is missing (every package: runtime, build and test), builds the given preset
# (dev by default) whole, tests, benchmarks and all, and runs its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/bootstrap.sh test
cmake --preset "$preset"
cmake --build --preset "$preset"
# The tests run on every core of the machine unless CTEST_PARALLEL_LEVEL says otherwise.
ctest --preset "$preset" --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
