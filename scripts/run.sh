#!/usr/bin/env bash
# Builds Marevo and renders frames of the effect with marevo-frame into
# frames/ (the saver on the desktop comes with the Linux host).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build build/native --target marevo-frame
mkdir -p frames
build/native/tools/marevo-frame --clock 0 --frames 100 --step 40 --out frames/marevo.png
echo "Wrote 100 frames (4 seconds of the effect) to frames/marevo-0000.png ... frames/marevo-0099.png"
