#!/usr/bin/env bash
# Checks the folder edges of the includes, builds everything (the Windows
# saver, a plain Release build, the Debian package) and runs the whole test
# suite: the native tests (with the Wine and desktop end-to-end tests), the
# same suite under ASan and UBSan, and a bounded fuzzing run; then the web
# page, built to WebAssembly and tested in node and headless Chromium.
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

# First, as it takes a second: no folder includes what it may not.
echo "== Folder edges of the includes =="
bash scripts/check_includes.sh

source scripts/packages.sh
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
bash scripts/install-deps.sh --no-install-recommends "${WAYLAND_TEST_PACKAGES[@]}"
# npm (for the web tests' puppeteer-core) comes with a node of one's own, or
# from Debian.
command -v npm >/dev/null || bash scripts/install-deps.sh npm
jobs=$(nproc)

echo "== Windows build (Marevo.scr) =="
cmake --preset windows >/dev/null
cmake --build build/windows

# A user's plain Release build, without our presets, with warnings held as
# errors so that an -O3-only warning cannot slip back in.
echo "== Release build =="
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAREVO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/release

echo "== Sanitizer build and tests =="
cmake --preset sanitize >/dev/null
cmake --build build/sanitize
# The Wine cases run the same Marevo.scr in either build: once is enough.
ctest --preset sanitize -j "$jobs" -E '^wine'

echo "== Fuzzing selectRunMode =="
bash tests/fuzz/run_fuzz.sh

echo "== Native build and tests =="
cmake --preset native >/dev/null
cmake --build build/native
ctest --preset native -j "$jobs"

# The web page, its frames against the native ones (marevo-frame, built above).
echo "== Web page build and tests =="
cmake --preset web >/dev/null
cmake --build --preset web
ctest --preset web
npm ci --prefix tests/web --no-audit --no-fund
node --test tests/web/page.test.mjs

# The package as a user builds it (README), checked as the tests check theirs.
echo "== Debian package =="
rm -f build/marevo_*.deb
cmake --workflow --preset package >/dev/null
bash tests/desktop/check_package.sh build/marevo_*.deb
