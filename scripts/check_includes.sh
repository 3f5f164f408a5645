#!/usr/bin/env bash
# Checks every #include "..." of the tree against the folder edges allowed
# below, and fails on any other: each folder's includes say what it depends
# on, and the table says what it may. A new edge means a new line here, made
# on purpose, never by accident.
#
# The rule: effect knows nothing of display, shell or platform; display
# nothing of shell; platform/pixels and platform/desktop nothing
# platform-specific; the hosts (sdl, hosted, wayland, and any later one)
# depend on pixels, desktop, Linux's key codes (evdev) and the X presenter
# (x11; wayland needs no X at all), never on each other; only platform/entry
# names more than one host. The X presenter's presented window keeps the
# frames host.h hands over, so x11 sees the host interface (never a host).
# marevo-idle (idle/) is a program of its own beside the saver: it starts
# the saver and includes none of it.
# The web page's own code (web/) draws a still moment with the effect and
# the embedded image over the web host's page calls. A file belongs to the
# longest folder of the table its path starts with. Includes without a
# folder are the folder's own (or generated) headers.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder: the folders it may include ("*": every folder outside tests/).
allowed_edges='
common:
resources:
effect: common
effect/reference: effect common
display: effect platform platform/api common
shell: display effect platform platform/api resources common
platform: platform/api
platform/api:
platform/host: platform/api
platform/layer: platform platform/api platform/host resources common
platform/sim: platform/api platform/host platform/pixels
platform/windows: platform platform/api
platform/pixels: common
platform/desktop: common
platform/evdev: platform/api platform/host
platform/x11: platform/api platform/host platform/pixels platform/desktop common
platform/sdl: platform/api platform/host platform/pixels platform/desktop platform/x11 common
platform/hosted: platform/api platform/host platform/pixels platform/desktop platform/x11 common
platform/wayland: platform/api platform/host platform/pixels platform/desktop platform/evdev common
platform/web: platform/api platform/host common
platform/entry: platform platform/host platform/desktop platform/sdl platform/hosted platform/wayland platform/web common
web: effect resources platform/web
idle: common
tools/frame: effect resources common
tools/image: effect resources common
bench: effect effect/reference resources common
bench/wayland: bench effect resources common platform/pixels platform/wayland
tests/support:
tests: * tests/support
'

git ls-files -- '*.c' '*.cpp' '*.h' |
    while IFS= read -r file; do
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
            sed -E "s|^([0-9]+):[^\"]*\"([^\"]*)\".*|$file \\1 \\2|" || true
    done |
    awk -v table="$allowed_edges" '
        BEGIN {
            count = split(table, lines, "\n")
            for (i = 1; i <= count; ++i) {
                if (lines[i] == "") continue
                colon = index(lines[i], ":")
                name = substr(lines[i], 1, colon - 1)
                folders[name] = 1
                n = split(substr(lines[i], colon + 1), targets, " ")
                for (j = 1; j <= n; ++j) allowed[name, targets[j]] = 1
            }
        }
        # The longest folder of the table that holds the path; "" for none.
        function folderOf(path,   best, name) {
            best = ""
            for (name in folders)
                if (index(path, name "/") == 1 && length(name) > length(best)) best = name
            return best
        }
        {
            file = $1; line = $2; included = $3
            if (index(included, "/") == 0) next
            from = folderOf(file)
            to = folderOf(included)
            if (from == "") { print file ": its folder is not in the table of scripts/check_includes.sh"; bad = 1; next }
            if (to == "") { print file ":" line ": includes \"" included "\", in no folder of the table"; bad = 1; next }
            if (from == to || allowed[from, to]) next
            if (allowed[from, "*"] && index(to, "tests/") != 1 && to != "tests") next
            printf "%s:%s: includes \"%s\": %s may not depend on %s\n", file, line, included, from, to
            bad = 1
        }
        END { exit bad }'
echo "includes: every folder edge is allowed"
