#!/usr/bin/env bash
# Builds the Linux saver's Debian package, build/marevo_<version>_<arch>.deb,
# installing the Debian packages the build needs when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
cmake --workflow --preset package
