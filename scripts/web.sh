#!/usr/bin/env bash
# Builds Marevo's web page into build/web/ (static files, index.html first,
# ready to copy to any web server) and serves it on 127.0.0.1 until Ctrl+C,
# printing the address. MAREVO_WEB_PORT picks the port (default: a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/install-deps.sh "${WEB_BUILD_PACKAGES[@]}"
cmake --preset web >/dev/null
cmake --build --preset web --target marevo_web
echo "Marevo's page is in build/web/; serving it (Ctrl+C ends):"
exec python3 -u -m http.server --bind 127.0.0.1 --directory build/web "${MAREVO_WEB_PORT:-0}"
