#!/usr/bin/env bash
# Builds Marevo's web page into build/web/ (static files, index.html first,
# ready to copy to any web server) and serves it on 127.0.0.1 until Ctrl+C,
# printing the address. MAREVO_WEB_PORT picks the port (default: a free one);
# a port that is no number or is taken is one line and exit status 1, before
# anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${MAREVO_WEB_PORT:-0}"

# Serves build/web on the port (0: a free one); with --check, only binds it.
serve() {
  python3 -u - "$@" <<'PYTHON'
import functools, http.server, sys
port, check = sys.argv[1], sys.argv[2:] == ["--check"]
if not port.isdigit() or int(port) > 65535:
    sys.exit(f"scripts/web.sh: MAREVO_WEB_PORT={port} is no port: give a number from 1 to 65535 (or none for a free one)")
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory="build/web")
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(port)), handler)
except OSError as error:
    sys.exit(f"scripts/web.sh: cannot serve on 127.0.0.1 port {port}: {error.strerror} (MAREVO_WEB_PORT picks another)")
if check:
    sys.exit(0)
print(f"Marevo's page is in build/web/; serving it at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C ends)")
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
}

serve "$port" --check || exit 1
source scripts/packages.sh
bash scripts/install-deps.sh "${WEB_BUILD_PACKAGES[@]}"
cmake --preset web >/dev/null
cmake --build --preset web --target marevo_web
serve "$port"
