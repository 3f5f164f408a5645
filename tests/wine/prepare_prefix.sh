#!/bin/sh
# Makes a fresh 64-bit Wine prefix for one run of the Wine tests.
# Usage: prepare_prefix.sh WINE64 WINESERVER PREFIX
set -eu
wine64=$1 wineserver=$2 prefix=$3

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The boot needs no screen; keep it off whatever display the caller has.
unset DISPLAY WAYLAND_DISPLAY

if [ -d "$prefix" ]; then "$wineserver" -k 2>/dev/null || true; fi
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"

"$wine64" wineboot -i
"$wineserver" -w
# A crash ends the program instead of waiting on a dialog nobody answers.
"$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
# Without a window manager, managed windows stall for seconds when closed.
"$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
"$wineserver" -w
test -f "$prefix/system.reg"
