#!/usr/bin/env bash
# Checks that every C++ file the repository tracks is laid out as .clang-format says, with the
# clang-format of Debian 12 (14): another version lays out a few constructs differently.
#
#   scripts/check-format.sh         lists the files that are off and exits non-zero
#   scripts/check-format.sh --fix   formats them in place
#
# Settings (environment): CLANG_FORMAT (default clang-format-14).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
command -v "$CLANG_FORMAT" >/dev/null || { echo "check-format: no $CLANG_FORMAT (Debian package clang-format-14)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
# Each line that is off is reported as "FILE:LINE:COLUMN: error: ..."; the files are kept.
mapfile -t off < <(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" \
  "$CLANG_FORMAT" --dry-run --Werror 2>&1 | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: .*/\1/p' | sort -u)
if [ ${#off[@]} -ne 0 ]; then
  printf 'check-format: off: %s\n' "${off[@]}" >&2
  echo "check-format: ${#off[@]} of ${#files[@]} files are off; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
