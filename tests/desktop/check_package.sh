#!/usr/bin/env bash
# Checks the Debian package: lintian finds no errors; it holds the program,
# its XScreenSaver description, the xsecurelock link and the manual page
# where the daemons and man look; Depends names the libraries it links.
# Usage: check_package.sh marevo_<version>_<arch>.deb
set -euo pipefail
deb="$1"
status=0
fail() { echo "FAIL: $*"; status=1; }

[[ "$(basename "$deb")" =~ ^marevo_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb$ ]] || fail "file name $(basename "$deb")"

echo "== lintian =="
lintian --fail-on error "$deb" || fail "lintian reports errors"

listing="$(dpkg-deb -c "$deb")"
for path in ./usr/libexec/xscreensaver/marevo ./usr/share/xscreensaver/config/marevo.xml \
            ./usr/share/man/man6/marevo.6.gz ./usr/share/doc/marevo/copyright; do
  grep -q " $path\$" <<<"$listing" || fail "no $path"
done
grep -q ' ./usr/libexec/xsecurelock/saver_marevo -> ../xscreensaver/marevo$' <<<"$listing" ||
  fail "no link saver_marevo -> ../xscreensaver/marevo"
grep -q '^-rwxr-xr-x .* ./usr/libexec/xscreensaver/marevo$' <<<"$listing" || fail "marevo is not 0755"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libsdl2-2.0-0 libwayland-client0 libx11-6 libxext6 libxrender1; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done
exit $status
