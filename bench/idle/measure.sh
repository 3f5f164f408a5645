#!/usr/bin/env bash
# What marevo-idle costs while it waits: its CPU time in clock ticks
# (utime + stime of /proc/PID/stat) and its wake-ups (context switches,
# voluntary and not, of /proc/PID/status) over a minute, in four states:
#   x-active      Xvfb, the user active (an xdotool move every second),
#                 timeout 300 s
#   x-suspended   Xvfb, timeout 2 s, a client holding the X screen saver
#                 suspended (a video player)
#   x-inhibited   Xvfb with a session bus, timeout 2 s, a client holding
#                 org.freedesktop.ScreenSaver.Inhibit
#   sway-active   headless sway (as nobody), a pointer move every second
#                 (swaymsg seat cursor move), timeout 300 s
#   sway-inhibited  headless sway, timeout 2 s, a window with an idle
#                 inhibitor
# Usage: bench/idle/measure.sh [--seconds N] [--build DIR]
# Needs root (sway runs as nobody), Xvfb, xdotool, dbus-daemon, sway.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/native"
seconds=60
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--seconds N] [--build DIR]" >&2; exit 2 ;;
  esac
done
idle="$build/marevo-idle"
client="$build/tests/idle/marevo_idle_test_client"
[ -x "$idle" ] && [ -x "$client" ] ||
  { echo "build marevo-idle and marevo_idle_test_client first" >&2; exit 1; }

work="$(mktemp -d)"
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { awk '/ctxt_switches/ { sum += $2 } END { print sum }' "/proc/$1/status"; }

# Measures marevo-idle (pid) over the seconds while `action` runs once a
# second (or nothing); prints one row.
measure() {
  local name=$1 pid=$2 action=$3 t0 w0
  sleep 3  # past its start
  t0=$(ticks "$pid"); w0=$(switches "$pid")
  for _ in $(seq "$seconds"); do
    [ -z "$action" ] || eval "$action" > /dev/null 2>&1 || true
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null || { echo "$name: marevo-idle ended" >&2; return; }
  printf "%-15s %6d ticks %8.1f wake-ups a minute\n" "$name" $(( $(ticks "$pid") - t0 )) \
    "$(echo "($(switches "$pid") - $w0) * 60 / $seconds" | bc -l)"
}

start() { setsid "$@" < /dev/null > /dev/null 2>&1 & pids+=($!); }
# The holders' input: open while the script runs, so they hold until killed.
mkfifo "$work/input"
exec 5<> "$work/input"

# Xvfb and a session bus.
exec 3> "$work/display"
start Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(cat "$work/display")"
setsid dbus-daemon --session --nofork --print-address=1 < /dev/null > "$work/bus" 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
bus=$(head -n1 "$work/bus")
mkdir -p "$work/xrun"
x_env=(env -u WAYLAND_DISPLAY DISPLAY="$display" XDG_RUNTIME_DIR="$work/xrun")

xbus_env=("${x_env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus")

run() {  # environment (an array's name) name timeout holder action
  local -n run_env=$1
  local name=$2 timeout=$3 holder=$4 action=$5 hold_pid="" pid
  "${run_env[@]}" "$idle" --timeout "$timeout" --saver /bin/true &
  pid=$!
  if [ -n "$holder" ]; then
    sleep 0.5  # until it serves org.freedesktop.ScreenSaver
    "${run_env[@]}" "$client" "$holder" < "$work/input" > "$work/holder" &
    hold_pid=$!
    for _ in $(seq 100); do grep -q ready "$work/holder" && break; sleep 0.05; done
  fi
  measure "$name" "$pid" "$action"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ -z "$hold_pid" ] || { kill "$hold_pid" 2>/dev/null || true; wait "$hold_pid" 2>/dev/null || true; }
}
run xbus_env x-active 300 "" "${x_env[*]} xdotool mousemove_relative 1 0"
run xbus_env x-suspended 2 x-suspend ""
run xbus_env x-inhibited 2 dbus-inhibit ""

# Headless sway as nobody.
runtime="$work/runtime"; mkdir -p "$runtime" "$work/home"
chmod 700 "$runtime"; chown nobody:nogroup "$runtime" "$work/home"
printf 'xwayland disable\noutput HEADLESS-1 mode 1280x720\n' > "$work/sway.conf"; chmod 644 "$work/sway.conf"
start setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work/home" \
  XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$work/sway.conf"
for _ in $(seq 200); do ls "$runtime"/sway-ipc.* > /dev/null 2>&1 && ls "$runtime"/wayland-? > /dev/null 2>&1 && break; sleep 0.05; done
w_env=(env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime"
       WAYLAND_DISPLAY="$(basename "$(ls "$runtime"/wayland-? | head -n1)")"
       SWAYSOCK="$(ls "$runtime"/sway-ipc.* | head -n1)")
run w_env sway-active 300 "" "${w_env[*]} swaymsg seat seat0 cursor move 1 0"
run w_env sway-inhibited 2 wayland-inhibit ""
echo "clock ticks: $(getconf CLK_TCK) a second"
