#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
# Needs root (apt-get); does nothing when everything is already there.
# With --no-install-recommends first, their recommendations are left out.
set -euo pipefail

options=()
if [ "${1:-}" = --no-install-recommends ]; then
  options+=(--no-install-recommends)
  shift
fi
missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${options[@]}" "${missing[@]}"
