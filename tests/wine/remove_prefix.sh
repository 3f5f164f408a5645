#!/bin/sh
# Ends whatever still runs in the Wine tests' prefix and removes it.
# Usage: remove_prefix.sh WINESERVER PREFIX
set -u
wineserver=$1 prefix=$2
if [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
    rm -rf "$prefix"
fi
exit 0
