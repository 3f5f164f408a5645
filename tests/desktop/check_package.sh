#!/usr/bin/env bash
# Checks the Debian package: lintian finds no errors; it holds the program,
# its XScreenSaver description, MATE's theme entry (valid as a desktop
# entry), the links for xsecurelock and on PATH, the command that lists it
# for XScreenSaver and the manual pages where the daemons, the shell and man
# look; Depends names the libraries it links.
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
            ./usr/share/applications/screensavers/marevo.desktop ./usr/share/man/man6/marevo.6.gz \
            ./usr/share/man/man1/marevo-xscreensaver.1.gz ./usr/share/doc/marevo/copyright; do
  grep -q " $path\$" <<<"$listing" || fail "no $path"
done
for link in './usr/libexec/xsecurelock/saver_marevo -> ../xscreensaver/marevo' \
            './usr/games/marevo -> ../libexec/xscreensaver/marevo'; do
  grep -qF " $link" <<<"$listing" || fail "no link $link"
done
for program in ./usr/libexec/xscreensaver/marevo ./usr/bin/marevo-xscreensaver; do
  grep -q "^-rwxr-xr-x .* $program\$" <<<"$listing" || fail "$program is not 0755"
done

echo "== desktop-file-validate =="
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
entry="$unpacked/usr/share/applications/screensavers/marevo.desktop"
desktop-file-validate "$entry" || fail "marevo.desktop is not a valid desktop entry"
grep -qx 'Exec=/usr/libexec/xscreensaver/marevo --root' "$entry" || fail "marevo.desktop runs something else"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libsdl2-2.0-0 libwayland-client0 libx11-6 libxext6 libxrender1; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done
exit $status
