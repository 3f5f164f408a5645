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

# Why the X server turned us away, in its own words ("Authorization
# required, but no authorization protocol specified"); empty when it let us
# in, or when xdpyinfo is missing (the saver then finds out itself: it ends
# at once, with 0, when it cannot open a window).
x_server_refusal() {
  command -v xdpyinfo >/dev/null || return 0
  local said
  if said="$(xdpyinfo 2>&1 >/dev/null)"; then return 0; fi
  # The server's reason, without xdpyinfo's own "unable to open display".
  said="$(grep -v '^xdpyinfo: ' <<<"$said" | grep -v '^[[:space:]]*$' || true)"
  echo "${said:-no X server answers there}"
}

frames_instead="render frames instead: mkdir -p frames && build/native/tools/marevo-frame --clock 0 --frames 100 --step 40 --out frames/marevo.png"
if [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "No desktop to show the saver on (\$DISPLAY and \$WAYLAND_DISPLAY are unset); $frames_instead"
    exit 0
  fi
  refusal="$(x_server_refusal)"
  if [ -n "$refusal" ]; then
    echo "No desktop to show the saver on ($DISPLAY): $refusal"
    # No cookie ("Authorization required...") or a stale one ("Invalid
    # MIT-MAGIC-COOKIE-1 key").
    if grep -qiE 'authori|cookie' <<<"$refusal"; then
      echo "Run this as the desktop's own user, or point XAUTHORITY at that user's cookie file (e.g. XAUTHORITY=/home/USER/.Xauthority bash scripts/run.sh)."
    fi
    echo "Or $frames_instead"
    exit 0
  fi
fi
exec build/native/marevo "$@"
