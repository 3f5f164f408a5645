#!/usr/bin/env bash
# Builds Marevo and runs the saver on this desktop (any key or a mouse move
# ends it). Where no desktop can be reached, says so and points to
# marevo-frame, which renders frames of the effect to PNG files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build build/native --target marevo marevo-frame

desktop_reachable() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then return 0; fi
  if [ -z "${DISPLAY:-}" ]; then return 1; fi
  # Without xdpyinfo we cannot ask the X server; the saver then finds out
  # itself (it ends at once, with 0, when it cannot open a window).
  if ! command -v xdpyinfo >/dev/null; then return 0; fi
  xdpyinfo >/dev/null 2>&1
}

if ! desktop_reachable; then
  echo "No desktop to show the saver on (\$DISPLAY/\$WAYLAND_DISPLAY unset or unreachable); render frames instead: mkdir -p frames && build/native/tools/marevo-frame --clock 0 --frames 100 --step 40 --out frames/marevo.png"
  exit 0
fi
exec build/native/marevo "$@"
