#!/usr/bin/env bash
# Runs the Linux saver on a private Xvfb screen and prints what it costs:
#   - CPU share: the saver's CPU time (all its threads, user + system, from
#     /proc/PID/schedstat) over ten seconds of running, in % of one core;
#     measured from the first frame on (start-up excluded), and also over the
#     whole run from launch. The X server's own share is printed beside it.
#   - peak memory: the saver's max RSS (VmHWM) at the end of the run.
#   - time to first frame: from just before launch to the moment the first
#     frame reached the X server. With MAREVO_FIRST_FRAME_STAMP set, the
#     desktop host writes "marevo: first frame at <epoch seconds>" to stderr
#     once its first frame pixels have been handed to the display server.
# The run ends with a key press, as a user ends it; its exit code is checked.
# With --hosted the saver runs as a saver daemon starts it, drawing in a
# window it is handed (--window-id; here the screen's root window, a window
# of the screen's size) instead of its own; keys are then the daemon's
# business, so the run ends with SIGTERM, as a daemon ends it, and the time
# from the signal to the end of the saver is printed too.
# On a local X server the host lets the server scale the frame (its CPU is
# the Xvfb line); MAREVO_PRESENT=surface in the environment makes the saver
# scale it itself, for comparison. Figures on a shared machine vary from run
# to run: compare runs made one right after the other.
#
# Usage: bench/desktop/measure.sh [--program PATH] [--size WxH] [--seconds N] [--hosted]
# Needs Xvfb, xdotool and (for --hosted) xwininfo. Build first: cmake --build build/native --target marevo
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$root/build/native/marevo"
size="1024x768"
seconds=10
hosted=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --hosted) hosted=1; shift ;;
    *) echo "usage: $0 [--program PATH] [--size WxH] [--seconds N] [--hosted]" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no saver at $program (build the marevo target first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to fd 3 once it is ready.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }

# Every thread of the process counts.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
now() { date +%s.%N; }

arguments=()
if [ -n "$hosted" ]; then
  arguments=(--window-id "$(DISPLAY="$display" xwininfo -root | awk '/Window id:/ {print $4}')")
fi

launched=$(now)
DISPLAY="$display" WAYLAND_DISPLAY= MAREVO_FIRST_FRAME_STAMP=1 "$program" "${arguments[@]}" 2> "$work/stderr" &
saver_pid=$!

for _ in $(seq 200); do grep -q "first frame at" "$work/stderr" && break; sleep 0.05; done
stamp=$(sed -n 's/^marevo: first frame at //p' "$work/stderr" | head -n1)
[ -n "$stamp" ] || { echo "no frame within 10 s; stderr:" >&2; cat "$work/stderr" >&2; exit 1; }

saver_start=$(cpu_ns "$saver_pid")
xvfb_start=$(cpu_ns "$xvfb_pid")
t0=$(now)
sleep "$seconds"
saver_end=$(cpu_ns "$saver_pid")
xvfb_end=$(cpu_ns "$xvfb_pid")
t1=$(now)
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$saver_pid/status")

ending=$(now)
if [ -n "$hosted" ]; then
  kill -TERM "$saver_pid"
else
  DISPLAY="$display" xdotool key space
fi
status=0
wait "$saver_pid" || status=$?
ended=$(now)
saver_pid=""

awk -v s0="$saver_start" -v s1="$saver_end" -v x0="$xvfb_start" -v x1="$xvfb_end" \
    -v t0="$t0" -v t1="$t1" -v launched="$launched" -v stamp="$stamp" -v peak="$peak_kb" \
    -v size="$size" -v seconds="$seconds" -v status="$status" -v hosted="$hosted" \
    -v ending="$ending" -v ended="$ended" 'BEGIN {
  wall = t1 - t0
  printf "screen               %s (Xvfb, 24-bit)%s\n", size, (hosted ? ", hosted in the root window" : "")
  printf "time to first frame  %.0f ms\n", (stamp - launched) * 1000
  printf "CPU share (saver)    %.2f %% of one core over %d s of frames\n", (s1 - s0) / 1e9 / wall * 100, seconds
  printf "CPU share (saver)    %.2f %% of one core from launch on\n", s1 / 1e9 / (t1 - launched) * 100
  printf "CPU share (Xvfb)     %.2f %% of one core (the X server taking the frames)\n", (x1 - x0) / 1e9 / wall * 100
  printf "peak memory (saver)  %.1f MiB max RSS\n", peak / 1024
  if (hosted) {
    printf "end on SIGTERM       %.0f ms from the signal to the end of the saver\n", (ended - ending) * 1000
    printf "exit code on SIGTERM %d\n", status
  } else {
    printf "exit code on a key   %d\n", status
  }
}'
