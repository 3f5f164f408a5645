#!/usr/bin/env bash
# What the Linux saver costs on a headless sway (pixman renderer, so every
# composited pixel is CPU time too), natively as a Wayland client against
# the same saver through Xwayland under the same sway, in interleaved rounds
# (native, Xwayland, native, ...) so that the machine's other load falls on
# both alike.
#   - CPU share: each process's CPU time (all threads, user + system, from
#     /proc/PID/schedstat) over the measured seconds, in % of one core:
#     marevo's own, sway's, Xwayland's (on the X route), and their total.
#   - peak memory: marevo's VmHWM.
#   - beside them, under the same sway: XScreenSaver's `bumps` through
#     Xwayland (a window of the output's size, which sway makes full screen:
#     left to itself bumps opens at 1280 x 720 and draws that; its -delay
#     fitted to 60 frames a second as bench/desktop/measure.sh fits it),
#     and the floor client (bench/wayland/floor_client.cpp,
#     marevo-floor-wayland): a native client that hands the compositor a
#     precomputed frame of the output's size, half of it changing, in two
#     buffers taken in turn as marevo takes its two, one wake-up a frame:
#     what showing such frames costs at the least; and the same client with
#     --writes ("floor-writes"), storing each damaged part's bytes every
#     frame, as a client that draws must.
# Medians over the rounds are printed per output size, with the ratios of
# the totals (native / Xwayland, native / bumps, native / floor). The rounds
# alternate their order.
# With --presents "server surface" every round also runs the native saver
# once per way of presenting named (MAREVO_PRESENT: the compositor scales,
# or the saver does), beside its own choice.
#
# Usage: bench/wayland/measure.sh [--program PATH] [--floor PATH] [--sizes "WxH WxH"]
#                                 [--seconds N] [--rounds N]
#                                 [--presents "server surface"]
# Needs root (sway runs as the user nobody), sway, xwayland, xhost, strace
# and xscreensaver-data-extra (installed when missing). Build first:
# cmake --build build/native --target marevo marevo-floor-wayland
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$root/build/native/marevo"
floor="$root/build/native/bench/marevo-floor-wayland"
sizes="1280x720 1920x1080"
seconds=10
rounds=3
presents=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --presents) presents="$2"; shift 2 ;;
    *) echo "usage: $0 [--program PATH] [--floor PATH] [--sizes \"WxH ...\"] [--seconds N] [--rounds N] [--presents \"server surface\"]" >&2
       exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no saver at $program (build the marevo target first)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no floor client at $floor (build marevo-floor-wayland first)" >&2; exit 1; }
bash "$root/scripts/install-deps.sh" --no-install-recommends sway xwayland x11-xserver-utils strace \
  xscreensaver-data-extra
bumps=/usr/libexec/xscreensaver/bumps
[ -x "$bumps" ] || { echo "no bumps at $bumps" >&2; exit 1; }

work="$(mktemp -d)"
chmod 755 "$work"
sway_pid=""
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "$sway_pid" ] || kill -KILL -- "-$sway_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Every thread of the process counts; a process that is gone counts 0.
cpu_ns() {
  [ -n "$1" ] || { echo 0; return; }
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'
}
now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The Xwayland that a sway of ours started (wlroots starts it through a
# second fork, so it is no child of sway): the one with our runtime folder.
xwayland_of() {
  local pid
  for pid in $(pgrep -x Xwayland || true); do
    # stderr redirected first: an Xwayland of another run may be gone by the read
    if tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qx "XDG_RUNTIME_DIR=$1"; then
      echo "$pid"
      return
    fi
  done
}

# Starts a headless sway at the size as nobody, in a process group of its
# own, with Xwayland running from the start when the second argument is
# "xwayland" (and every X window made full screen with a third, "fullscreen");
# sets sway_pid, runtime, socket and, with Xwayland, xwayland_pid and
# x_display.
start_sway() {
  local size=$1 route=$2 fullscreen=${3:-}
  # A fresh runtime folder each time: Xwayland is found by it.
  runtime=$(mktemp -d "$work/runtime-XXXXXX")
  chmod 700 "$runtime" && chown nobody:nogroup "$runtime"
  mkdir -p "$work/home" && chown nobody:nogroup "$work/home"
  {
    if [ "$route" = xwayland ]; then echo "xwayland force"; else echo "xwayland disable"; fi
    [ -z "$fullscreen" ] || echo 'for_window [shell="xwayland"] fullscreen enable'
    echo "output HEADLESS-1 mode $size position 0 0"
  } > "$work/sway.conf"
  chmod 644 "$work/sway.conf"
  setsid setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work/home" \
    XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
  sway_pid=$!
  socket=""
  xwayland_pid=""
  x_display=""
  for _ in $(seq 200); do
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1 || true)
    if [ "$route" = xwayland ]; then
      xwayland_pid=$(xwayland_of "$runtime")
      [ -z "$xwayland_pid" ] ||
        x_display=$(tr '\0' '\n' < "/proc/$xwayland_pid/cmdline" | grep -m1 '^:[0-9]' || true)
      [ -n "$socket" ] && [ -n "$x_display" ] && [ -e "/tmp/.X11-unix/X${x_display#:}" ] && break
    else
      [ -n "$socket" ] && break
    fi
    sleep 0.05
  done
  [ -n "$socket" ] || { echo "sway did not start; its log:" >&2; cat "$work/sway.log" >&2; exit 1; }
  [ "$route" != xwayland ] || [ -n "$x_display" ] ||
    { echo "Xwayland did not start; sway's log:" >&2; cat "$work/sway.log" >&2; exit 1; }
  # Xwayland lets in only its own user; the saver runs as root.
  [ "$route" != xwayland ] ||
    timeout 10 setpriv --reuid=nobody --regid=nogroup --clear-groups env DISPLAY="$x_display" \
      xhost +si:localuser:root > /dev/null ||
    { echo "Xwayland on $x_display did not answer; sway's log:" >&2; cat "$work/sway.log" >&2; exit 1; }
}

# sway's whole process group (setsid made sway its leader): the process
# wlroots forks to start Xwayland does not end on SIGTERM.
stop_sway() {
  kill -- "-$sway_pid" 2>/dev/null || true
  wait "$sway_pid" 2>/dev/null || true
  kill -KILL -- "-$sway_pid" 2>/dev/null || true
  sway_pid=""
}

# One round at the size by the route (native, xwayland, native-WAY for
# MAREVO_PRESENT=WAY, bumps through Xwayland, or the floor client): appends
# "own sway xwayland" (percent of one core) and the peak memory in MB.
run_round() {
  local size=$1 route=$2 tag=$3 pid present=""
  [ "${route#native-}" = "$route" ] || present=${route#native-}
  case "$route" in
    bumps) start_sway "$size" xwayland fullscreen ;;
    floor|floor-writes) start_sway "$size" native ;;
    *) start_sway "$size" "${route%%-*}" ;;
  esac
  case "$route" in
    xwayland) env -u WAYLAND_DISPLAY DISPLAY="$x_display" "$program" 2> "$work/stderr" & ;;
    bumps) env -u WAYLAND_DISPLAY DISPLAY="$x_display" "$bumps" -geometry "$size+0+0" --delay "$delay" \
             2> "$work/stderr" & ;;
    floor) env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$floor" 2> "$work/stderr" & ;;
    floor-writes) env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" "$floor" --writes \
                    2> "$work/stderr" & ;;
    *) env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" MAREVO_PRESENT="$present" \
         "$program" 2> "$work/stderr" & ;;
  esac
  pid=$!
  pids+=("$pid")
  sleep 1.5  # past start-up
  kill -0 "$pid" 2>/dev/null || { echo "$route ended early; stderr:" >&2; cat "$work/stderr" >&2; exit 1; }
  local s0 c0 x0 t0 s1 c1 x1 t1
  s0=$(cpu_ns "$pid"); c0=$(cpu_ns "$sway_pid"); x0=$(cpu_ns "$xwayland_pid"); t0=$(now)
  sleep "$seconds"
  s1=$(cpu_ns "$pid"); c1=$(cpu_ns "$sway_pid"); x1=$(cpu_ns "$xwayland_pid"); t1=$(now)
  awk -v s0="$s0" -v s1="$s1" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" \
      'BEGIN { w = t1 - t0; printf "%.3f %.3f %.3f\n", (s1 - s0) / 1e7 / w, (c1 - c0) / 1e7 / w, (x1 - x0) / 1e7 / w }' \
      >> "$work/$tag-$route"
  awk '/^VmHWM:/ {print $2 / 1024}' "/proc/$pid/status" >> "$work/$tag-$route-memory"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stop_sway
}

# bumps' frame rate under Xwayland with the delay, counted over two seconds
# (its pselect per frame).
bumps_rate() {
  local size=$1 delay=$2 pid frames
  start_sway "$size" xwayland fullscreen
  env -u WAYLAND_DISPLAY DISPLAY="$x_display" "$bumps" -geometry "$size+0+0" --delay "$delay" 2>/dev/null &
  pid=$!
  sleep 1
  timeout -s INT 2 strace -q -f -p "$pid" -e trace=pselect6,select -o "$work/strace" >/dev/null 2>&1 || true
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stop_sway
  frames=$(grep -c 'select' "$work/strace" || true)
  echo $((frames / 2))
}

# The delay that makes bumps run at 60 frames a second there: each frame
# is its work plus the delay, the work kept and the delay fitted.
calibrate_bumps() {
  local size=$1 delay=14000 fps
  for _ in 1 2; do
    fps=$(bumps_rate "$size" "$delay")
    [ "$fps" -gt 0 ] || break
    delay=$(awk -v d="$delay" -v f="$fps" 'BEGIN { w = 1e6 / f - d; n = 1e6 / 60 - w; if (n < 0) n = 0; printf "%.0f", n }')
  done
  echo "$delay"
}

column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

routes="native $(for p in $presents; do echo "native-$p"; done) xwayland bumps floor floor-writes"
for size in $sizes; do
  tag=${size/x/-}
  echo "== $size: fitting bumps' delay to 60 frames a second" >&2
  delay=$(calibrate_bumps "$size")
  echo "$delay" > "$work/$tag-delay"
  for round in $(seq "$rounds"); do
    echo "== $size: round $round of $rounds" >&2
    order=$routes
    [ $((round % 2)) -eq 1 ] || order=$(echo "$routes" | tr ' ' '\n' | tac | tr '\n' ' ')
    for route in $order; do run_round "$size" "$route" "$tag"; done
  done
done

echo "Medians of $rounds rounds of ${seconds} s, % of one core (headless sway, pixman renderer):"
printf '%-10s %-15s %7s %7s %9s %7s %10s\n' size route own sway Xwayland total "peak MB"
for size in $sizes; do
  tag=${size/x/-}
  for route in $routes; do
    file="$work/$tag-$route"
    awk '{ print $1 + $2 + $3 }' "$file" > "$file-total"
    printf '%-10s %-15s %7.2f %7.2f %9.2f %7.2f %10.1f\n' "$size" "$route" \
      "$(column_median "$file" 1)" "$(column_median "$file" 2)" "$(column_median "$file" 3)" \
      "$(median < "$file-total")" "$(median < "$file-memory")"
  done
  awk -v n="$(median < "$work/$tag-native-total")" -v x="$(median < "$work/$tag-xwayland-total")" \
      -v b="$(median < "$work/$tag-bumps-total")" -v f="$(median < "$work/$tag-floor-total")" \
      -v w="$(median < "$work/$tag-floor-writes-total")" \
      -v d="$(cat "$work/$tag-delay")" -v s="$size" 'BEGIN {
    printf "%s: native total / marevo through Xwayland = %.2f, / bumps through Xwayland = %.2f (-delay %d), / floor = %.2f, / floor that writes = %.2f\n",
           s, n / x, n / b, d, n / f, n / w }'
done
