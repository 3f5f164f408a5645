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
# Another apt or dpkg (an update notifier, unattended-upgrades) may hold the
# package lock: wait for it, up to MAREVO_APT_LOCK_TIMEOUT seconds.
timeout="${MAREVO_APT_LOCK_TIMEOUT:-600}"
echo "(waiting up to $timeout s where another apt or dpkg holds the package lock)"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout="$timeout" update -q
apt-get -o DPkg::Lock::Timeout="$timeout" install -y -q "${options[@]}" "${missing[@]}"
