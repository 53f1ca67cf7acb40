#!/usr/bin/env bash
# Builds the coverage preset, runs its suite and prints how much of src/ the suite runs: lines
# and branches, from gcov's counters, read with gcovr. No threshold: the figure is for reading.
#
#   scripts/coverage.sh    (build/coverage; the figure of each file in build/coverage/coverage.txt)
#
# The counters add up across runs: every run starts from zero (the old .gcda files removed).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/coverage
cmake --preset coverage
cmake --build --preset coverage
find "$BUILD" -name '*.gcda' -delete
ctest --preset coverage --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
# Only the system's own code counts; gcov's exception branches (a throw inside a library call)
# are left out of the branch figure, as nothing in a test can take most of them. One gcovr
# process: gcovr 5.2's workers can hang for good when one of them fails.
gcovr --root . --object-directory "$BUILD" --filter 'src/' --exclude-throw-branches \
  --txt "$BUILD/coverage.txt" --print-summary
