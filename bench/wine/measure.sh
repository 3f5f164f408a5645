#!/usr/bin/env bash
# Runs Marevo.scr under Wine on a private 640 x 480 Xvfb screen and prints
# the CPU it costs once its frames run: the saver's process (all its
# threads, user + system, from /proc/PID/task/*/schedstat), wineserver and
# the X server, each in % of one core over the measured seconds. The run
# ends with a key press; its exit code is printed.
#
# Wine's Direct3D runs a command-stream thread that spins for a long while
# before it sleeps, so at 60 presentations a second it never sleeps; with
# --no-csmt the prefix turns that thread off (HKCU\Software\Wine\Direct3D,
# csmt = 0), to tell Wine's part from the saver's.
#
# Usage: bench/wine/measure.sh [--scr PATH] [--seconds N] [--settle N] [--no-csmt]
# Needs wine64, Xvfb and xdotool. Build first: cmake --preset windows && cmake --build build/windows
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
scr="$root/build/windows/Marevo.scr"
seconds=10
settle=3
csmt=on
while [ $# -gt 0 ]; do
  case "$1" in
    --scr) scr="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --no-csmt) csmt=off; shift ;;
    *) echo "usage: $0 [--scr PATH] [--seconds N] [--settle N] [--no-csmt]" >&2; exit 2 ;;
  esac
done
[ -f "$scr" ] || { echo "no saver at $scr (cmake --build build/windows first)" >&2; exit 1; }
wine64=$(command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)
wineserver=$(command -v wineserver || ls /usr/lib/wine/wineserver 2>/dev/null || true)
for tool in "$wine64" "$wineserver" "$(command -v Xvfb)" "$(command -v xdotool)"; do
  [ -n "$tool" ] || { echo "wine64, wineserver, Xvfb and xdotool are needed" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
saver_pid=""
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A wineserver still ending from an earlier run can make the first try fail.
prepared=no
for _ in 1 2 3; do
  if bash "$root/tests/wine/prepare_prefix.sh" "$wine64" "$wineserver" "$WINEPREFIX" > "$work/prefix.log" 2>&1; then
    prepared=yes; break
  fi
  sleep 1
done
[ "$prepared" = yes ] || { echo "the Wine prefix could not be made:" >&2; cat "$work/prefix.log" >&2; exit 1; }
if [ "$csmt" = off ]; then
  (unset DISPLAY WAYLAND_DISPLAY; "$wine64" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1)
  "$wineserver" -w
fi

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
now() { date +%s.%N; }

DISPLAY="$display" WAYLAND_DISPLAY= "$wine64" "$scr" /s > "$work/saver.log" 2>&1 &
saver_pid=$!
sleep "$settle"
server_pid=$(pgrep -n -f wineserver || true)

s0=$(cpu_ns "$saver_pid"); x0=$(cpu_ns "$xvfb_pid"); w0=$(cpu_ns "${server_pid:-$$}"); t0=$(now)
sleep "$seconds"
s1=$(cpu_ns "$saver_pid"); x1=$(cpu_ns "$xvfb_pid"); w1=$(cpu_ns "${server_pid:-$$}"); t1=$(now)

DISPLAY="$display" xdotool key space
status=0
for _ in $(seq 100); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
wait "$saver_pid" || status=$?
saver_pid=""

awk -v s0="$s0" -v s1="$s1" -v x0="$x0" -v x1="$x1" -v w0="$w0" -v w1="$w1" -v t0="$t0" -v t1="$t1" \
    -v scr="$scr" -v status="$status" -v csmt="$csmt" 'BEGIN {
  wall = t1 - t0
  printf "saver                %s (Wine, 640x480 Xvfb, csmt %s)\n", scr, csmt
  printf "CPU share (saver)    %.1f %% of one core\n", (s1 - s0) / 1e9 / wall * 100
  printf "CPU share (wineserver) %.1f %% of one core\n", (w1 - w0) / 1e9 / wall * 100
  printf "CPU share (Xvfb)     %.1f %% of one core\n", (x1 - x0) / 1e9 / wall * 100
  printf "exit code on a key   %d\n", status
}'
