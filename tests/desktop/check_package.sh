#!/usr/bin/env bash
# Checks the Debian package: lintian finds no errors; it holds the program
# (and marevo-idle with its user unit, autostart entry and manual page),
# its XScreenSaver description, MATE's theme entry (valid as a desktop
# entry), the links for xsecurelock and on PATH, the command that lists it
# for XScreenSaver and the manual pages where the daemons, the shell and man
# look; Depends names the libraries it links; removed, it says how a user
# takes Marevo out of ~/.xscreensaver, and purge after remove finds it.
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
            ./usr/share/man/man1/marevo-xscreensaver.1.gz ./usr/share/doc/marevo/copyright \
            ./usr/bin/marevo-idle ./usr/lib/systemd/user/marevo-idle.service \
            ./usr/share/marevo/marevo-idle.desktop ./usr/share/man/man1/marevo-idle.1.gz; do
  grep -q " $path\$" <<<"$listing" || fail "no $path"
done
for link in './usr/libexec/xsecurelock/saver_marevo -> ../xscreensaver/marevo' \
            './usr/games/marevo -> ../libexec/xscreensaver/marevo' \
            './usr/bin/marevo -> ../libexec/xscreensaver/marevo'; do
  grep -qF " $link" <<<"$listing" || fail "no link $link"
done
for program in ./usr/libexec/xscreensaver/marevo ./usr/bin/marevo-xscreensaver ./usr/bin/marevo-idle; do
  grep -q "^-rwxr-xr-x .* $program\$" <<<"$listing" || fail "$program is not 0755"
done

echo "== desktop-file-validate =="
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
entry="$unpacked/usr/share/applications/screensavers/marevo.desktop"
desktop-file-validate "$entry" || fail "marevo.desktop is not a valid desktop entry"
grep -qx 'Exec=/usr/libexec/xscreensaver/marevo --root' "$entry" || fail "marevo.desktop runs something else"
autostart="$unpacked/usr/share/marevo/marevo-idle.desktop"
desktop-file-validate "$autostart" || fail "marevo-idle.desktop is not a valid desktop entry"
grep -qx 'Exec=/usr/bin/marevo-idle' "$autostart" || fail "marevo-idle.desktop runs something else"
grep -qx 'ExecStart=/usr/bin/marevo-idle' "$unpacked/usr/lib/systemd/user/marevo-idle.service" ||
  fail "marevo-idle.service runs something else"

echo "== remove, then purge (dpkg in a folder of its own) =="
# Its own database and root, the maintainer scripts run outside a chroot:
# the system's dpkg and its lock are not touched.
admin="$unpacked/admin"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$unpacked/root"
touch "$admin/status" "$admin/available"
ownDpkg() { dpkg --admindir="$admin" --instdir="$unpacked/root" --force-script-chrootless --force-depends \
                 --force-not-root --log=/dev/null "$@"; }
ownDpkg -i "$deb" >/dev/null 2>&1 || fail "dpkg -i"
said="$(ownDpkg -r marevo 2>&1)" || fail "dpkg -r: $said"
echo "$said" | grep -q "sed -i .*~/.xscreensaver" || fail "removal does not say how to take Marevo out of ~/.xscreensaver: $said"
state="$(dpkg-query --admindir="$admin" -W -f='${Status}' marevo 2>&1)"
[ "$state" = "deinstall ok config-files" ] || fail "after remove dpkg knows it as '$state', so purge cannot find it"
ownDpkg -P marevo >/dev/null 2>&1 || fail "purge after remove"
[ -z "$(dpkg-query --admindir="$admin" -W -f='${Status}' marevo 2>/dev/null | grep -v not-installed)" ] || fail "purged, still known"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libsdl2-2.0-0 libwayland-client0 libx11-6 libxext6 libxrender1 libsystemd0 libxss1; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done
exit $status
