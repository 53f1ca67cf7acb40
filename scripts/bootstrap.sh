#!/usr/bin/env bash
# Installs the Debian packages webgrab needs. Safe to run again: packages already present are
# skipped, and apt is not touched when nothing is missing.
#
#   scripts/bootstrap.sh run     what plays and builds the two programs (scripts/run.sh)
#   scripts/bootstrap.sh test    that and what builds and runs the tests (the default)
#
# The lists are scripts/packages/{runtime,build,test}, one package a line.
set -euo pipefail
cd "$(dirname "$0")"

kind="${1:-test}"
case "$kind" in
  run) lists=(runtime build) ;;
  test) lists=(runtime build test) ;;
  *)
    echo "bootstrap: unknown set-up \"$kind\": run or test" >&2
    exit 2
    ;;
esac

packages=()
for list in "${lists[@]}"; do
  while read -r p; do
    packages+=("$p")
  done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "packages/$list")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "bootstrap: all packages present ($kind)"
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
