#!/usr/bin/env bash
# What the Linux saver costs on a desktop, side by side with XScreenSaver's
# `bumps` (a bump-mapped spotlight, the closest peer), each on a private
# 24-bit Xvfb screen of its own, in interleaved rounds (marevo, bumps,
# marevo, bumps...) so that the machine's other load falls on both alike.
#   - CPU share: the program's CPU time (all its threads, user + system, from
#     /proc/PID/schedstat) over the measured seconds, in % of one core, and
#     the X server's share beside it: together what a user pays.
#   - frame rate: marevo's own count of frames shown; bumps' count of frame
#     waits (its pselect per frame, counted with strace before the rounds,
#     while its -delay is set so that it runs at marevo's rate).
#   - wake-ups per frame: the program's voluntary context switches (every
#     time it blocked and was woken, all its threads) over the measured
#     seconds, divided by the frames shown in them.
#   - system calls per frame: from a separate run under `strace -c -f`
#     after the rounds (tracing slows every call, so never in the rounds),
#     with the calls that failed and the most frequent calls named.
#   - marevo's time to first frame (from just before launch until its first
#     frame reached the X server) and peak memory (VmHWM).
#   - where perf is installed: the share of marevo's own CPU spent outside
#     the renderer (the host: conversion, presenting, events), from a
#     separate profiled run after the rounds.
#   - the floor: bench/desktop/floor_client.cpp (marevo-floor-x) in the same
#     rounds, a client that hands the same server a precomputed frame of the
#     same size, half of it changing, packed as marevo packs its parts, one
#     wake-up a frame: what showing such frames costs at the least; and the
#     same client with --writes, storing each part's bytes every frame, as a
#     client that draws must: the floor of drawing such frames too.
# Medians over the rounds are printed per screen size, with the ratios of the
# totals (marevo / bumps, marevo / floor). The rounds alternate their order
# (marevo, bumps, floor, then floor, bumps, marevo, ...).
# With --hosted every round also runs the saver as a saver daemon starts it,
# drawing in a window it is handed (--window-id; here the screen's root
# window, a window of the screen's size) instead of its own; keys are then
# the daemon's business, so that run ends with SIGTERM, as a daemon ends it,
# and the time from the signal to the end of the saver is printed too.
# With --presents "server surface" every round runs the saver once per way
# of presenting named (MAREVO_PRESENT: the X server scales, or the saver
# does), beside its own choice, so that the ways compare in the same rounds.
#
# Usage: bench/desktop/measure.sh [--program PATH] [--floor PATH] [--sizes "WxH WxH"]
#                                 [--seconds N] [--rounds N] [--hosted]
#                                 [--presents "server surface"]
# Needs Xvfb, xdotool, strace, xscreensaver-data-extra and (for --hosted)
# xwininfo (installed when missing). Build first:
# cmake --build build/native --target marevo marevo-floor-x
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
program="$root/build/native/marevo"
floor="$root/build/native/bench/marevo-floor-x"
sizes="1024x768 1280x720 1920x1080"
seconds=10
rounds=3
hosted=""
presents=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --hosted) hosted=1; shift ;;
    --presents) presents="$2"; shift 2 ;;
    *) echo "usage: $0 [--program PATH] [--floor PATH] [--sizes \"WxH ...\"] [--seconds N] [--rounds N] [--hosted] [--presents \"server surface\"]" >&2
       exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no saver at $program (build the marevo target first)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no floor client at $floor (build marevo-floor-x first)" >&2; exit 1; }
bash "$root/scripts/install-deps.sh" xvfb xdotool strace xscreensaver-data-extra
[ -z "$hosted" ] || bash "$root/scripts/install-deps.sh" x11-utils
bumps=/usr/libexec/xscreensaver/bumps
[ -x "$bumps" ] || { echo "no bumps at $bumps" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Every thread of the process counts.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Starts Xvfb at the size; sets xvfb_pid and display.
start_xvfb() {
  rm -f "$work/display"
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  display=":$(head -n1 "$work/display")"
  [ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Times the process blocked and was woken again, all its threads.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches:/ { sum += $2 } END { print sum + 0 }'; }

# Measures the program running since `started` for the seconds; appends
# "own x wake-ups" (percent of one core, wake-ups a second) to the file.
measure_cpu() {
  local pid=$1 file=$2
  local s0 x0 w0 t0 s1 x1 w1 t1
  s0=$(cpu_ns "$pid"); x0=$(cpu_ns "$xvfb_pid"); w0=$(wakeups "$pid"); t0=$(now)
  sleep "$seconds"
  s1=$(cpu_ns "$pid"); x1=$(cpu_ns "$xvfb_pid"); w1=$(wakeups "$pid"); t1=$(now)
  awk -v s0="$s0" -v s1="$s1" -v x0="$x0" -v x1="$x1" -v w0="$w0" -v w1="$w1" -v t0="$t0" -v t1="$t1" \
      'BEGIN { w = t1 - t0; printf "%.3f %.3f %.1f\n", (s1 - s0) / 1e7 / w, (x1 - x0) / 1e7 / w, (w1 - w0) / w }' >> "$file"
}

# One marevo round at the size: CPU, first frame, frame rate, peak memory.
# With "hosted" as the third argument, in the root window it is handed,
# ended by SIGTERM (the time to its end noted); a fourth names the way of
# presenting (MAREVO_PRESENT).
run_marevo() {
  local size=$1 tag=$2 hosting=${3:-} present=${4:-}
  start_xvfb "$size"
  local launched stamp pid status=0 ending arguments=()
  [ -z "$hosting" ] ||
    arguments=(--window-id "$(DISPLAY="$display" xwininfo -root | awk '/Window id:/ {print $4}')")
  launched=$(now)
  DISPLAY="$display" WAYLAND_DISPLAY= MAREVO_FIRST_FRAME_STAMP=1 MAREVO_PRESENT="$present" \
    "$program" "${arguments[@]}" 2> "$work/stderr" &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do grep -q "first frame at" "$work/stderr" && break; sleep 0.05; done
  stamp=$(sed -n 's/^marevo: first frame at //p' "$work/stderr" | head -n1)
  [ -n "$stamp" ] || { echo "no frame within 10 s; stderr:" >&2; cat "$work/stderr" >&2; exit 1; }
  sleep 1  # past start-up
  measure_cpu "$pid" "$work/marevo-$tag"
  awk '/^VmHWM:/ {print $2 / 1024}' "/proc/$pid/status" >> "$work/marevo-$tag-memory"
  ending=$(now)
  if [ -n "$hosting" ]; then kill -TERM "$pid"; else DISPLAY="$display" xdotool key space; fi
  wait "$pid" || status=$?
  [ -z "$hosting" ] ||
    awk -v e="$ending" -v n="$(now)" 'BEGIN { printf "%.0f\n", (n - e) * 1000 }' >> "$work/marevo-$tag-end"
  # Ended by a daemon's SIGTERM, it ends by that signal: the shell sees 143.
  expected=0
  [ -z "$hosting" ] || expected=143
  [ "$status" -eq "$expected" ] || { echo "marevo ended with $status; stderr:" >&2; cat "$work/stderr" >&2; exit 1; }
  awk -v l="$launched" -v s="$stamp" 'BEGIN { printf "%.0f\n", (s - l) * 1000 }' >> "$work/marevo-$tag-first"
  awk -v s="$stamp" '/frames shown, the last at/ { printf "%.2f\n", ($2 - 1) / ($NF - s) }' \
      "$work/stderr" >> "$work/marevo-$tag-fps"
  stop "$xvfb_pid"
}

# bumps' frame rate with the delay, counted over two seconds.
bumps_rate() {
  local delay=$1 pid frames
  DISPLAY="$display" "$bumps" --root --delay "$delay" 2>/dev/null &
  pid=$!
  sleep 1
  timeout -s INT 2 strace -q -f -p "$pid" -e trace=pselect6,select -o "$work/strace" >/dev/null 2>&1 || true
  stop "$pid"
  frames=$(grep -c 'select' "$work/strace" || true)
  echo $((frames / 2))
}

# The delay that makes bumps run at the rate (frames per second).
calibrate_bumps() {
  local size=$1 rate=$2 delay=14000 fps
  start_xvfb "$size"
  for _ in 1 2 3; do
    fps=$(bumps_rate "$delay")
    [ "$fps" -gt 0 ] || break
    # Each frame is its work plus the delay: keep the work, fit the delay.
    delay=$(awk -v d="$delay" -v f="$fps" -v r="$rate" 'BEGIN {
      w = 1e6 / f - d; n = 1e6 / r - w; if (n < 0) n = 0; printf "%.0f", n }')
  done
  fps=$(bumps_rate "$delay")
  stop "$xvfb_pid"
  echo "$delay $fps"
}

run_bumps() {
  local size=$1 tag=$2 delay=$3 pid
  start_xvfb "$size"
  DISPLAY="$display" "$bumps" --root --delay "$delay" 2>/dev/null &
  pid=$!
  pids+=("$pid")
  sleep 1
  measure_cpu "$pid" "$work/bumps-$tag"
  stop "$pid"
  stop "$xvfb_pid"
}

# The floor client; with "writes" as the third argument, storing its parts'
# bytes every frame (its figures under floor-writes-TAG).
run_floor() {
  local size=$1 tag=$2 writes=${3:-} pid
  start_xvfb "$size"
  if [ -n "$writes" ]; then DISPLAY="$display" "$floor" --writes & else DISPLAY="$display" "$floor" & fi
  pid=$!
  pids+=("$pid")
  sleep 1
  kill -0 "$pid" 2>/dev/null || { echo "the floor client ended early" >&2; exit 1; }
  measure_cpu "$pid" "$work/floor-${writes:+writes-}$tag"
  stop "$pid"
  stop "$xvfb_pid"
}

# The share of marevo's own CPU outside renderFrame, from perf samples.
host_share() {
  local size=$1 pid
  command -v perf >/dev/null || { echo "n/a (no perf)"; return; }
  start_xvfb "$size"
  DISPLAY="$display" WAYLAND_DISPLAY= "$program" 2>/dev/null &
  pid=$!
  sleep 1.5
  perf record -q -g -F 997 -p "$pid" -o "$work/perf.data" -- sleep "$seconds" >/dev/null 2>&1 || true
  DISPLAY="$display" xdotool key space
  wait "$pid" 2>/dev/null || true
  stop "$xvfb_pid"
  perf report -i "$work/perf.data" --children --stdio --sort symbol 2>/dev/null |
    awk '/renderFrame/ && $1 ~ /%$/ && !done { gsub("%", "", $1); print 100 - $1; done = 1 }'
}

# marevo's system calls per frame, from `strace -c -f` over two seconds at
# the frame rate: "calls failed top-calls" (the top calls as name=count,
# per frame, failures after a slash).
system_calls() {
  local size=$1 rate=$2 pid
  start_xvfb "$size"
  DISPLAY="$display" WAYLAND_DISPLAY= "$program" 2>/dev/null &
  pid=$!
  sleep 1.5
  timeout -s INT 2 strace -q -c -f -S calls -p "$pid" -o "$work/calls" >/dev/null 2>&1 || true
  DISPLAY="$display" xdotool key space
  wait "$pid" 2>/dev/null || true
  stop "$xvfb_pid"
  # strace -c's table: % time, seconds, usecs/call, calls, [errors,] name.
  awk -v frames="$(awk -v r="$rate" 'BEGIN { print r * 2 }')" '
    $1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" {
      errors = (NF == 6) ? $5 : 0
      line[++n] = sprintf("%s=%.1f", $NF, $4 / frames) (errors ? sprintf("/%.1f", errors / frames) : "")
    }
    $NF == "total" { calls = $4; failed = (NF == 6) ? $5 : 0 }
    END {
      top = ""
      for (i = 1; i <= n && i <= 4; ++i) top = top (i > 1 ? "," : "") line[i]
      printf "%.1f %.1f %s\n", calls / frames, failed / frames, top
    }' "$work/calls"
}

for size in $sizes; do
  tag=${size/x/-}
  echo "== $size: calibrating bumps to marevo's rate" >&2
  run_marevo "$size" "$tag-probe"
  rate=$(cat "$work/marevo-$tag-probe-fps")
  read -r delay bumps_fps < <(calibrate_bumps "$size" "$rate")
  runs=("run_marevo $size $tag")
  [ -z "$hosted" ] || runs+=("run_marevo $size $tag-hosted hosted")
  for present in $presents; do runs+=("run_marevo $size $tag-$present '' $present"); done
  runs+=("run_bumps $size $tag $delay" "run_floor $size $tag" "run_floor $size $tag writes")
  for round in $(seq "$rounds"); do
    echo "== $size: round $round of $rounds" >&2
    if [ $((round % 2)) -eq 1 ]; then
      for ((i = 0; i < ${#runs[@]}; ++i)); do eval "${runs[$i]}"; done
    else
      for ((i = ${#runs[@]} - 1; i >= 0; --i)); do eval "${runs[$i]}"; done
    fi
  done
  host=$(host_share "$size")
  m_fps=$(median < "$work/marevo-$tag-fps")
  read -r calls failed top_calls < <(system_calls "$size" "$m_fps")
  m_own=$(cut -d' ' -f1 "$work/marevo-$tag" | median)
  m_x=$(cut -d' ' -f2 "$work/marevo-$tag" | median)
  m_wake=$(cut -d' ' -f3 "$work/marevo-$tag" | median)
  b_own=$(cut -d' ' -f1 "$work/bumps-$tag" | median)
  b_x=$(cut -d' ' -f2 "$work/bumps-$tag" | median)
  b_wake=$(cut -d' ' -f3 "$work/bumps-$tag" | median)
  f_own=$(cut -d' ' -f1 "$work/floor-$tag" | median)
  f_x=$(cut -d' ' -f2 "$work/floor-$tag" | median)
  f_wake=$(cut -d' ' -f3 "$work/floor-$tag" | median)
  w_own=$(cut -d' ' -f1 "$work/floor-writes-$tag" | median)
  w_x=$(cut -d' ' -f2 "$work/floor-writes-$tag" | median)
  awk -v size="$size" -v rounds="$rounds" -v seconds="$seconds" -v m_own="$m_own" -v m_x="$m_x" \
      -v b_own="$b_own" -v b_x="$b_x" -v delay="$delay" -v b_fps="$bumps_fps" \
      -v m_wake="$m_wake" -v b_wake="$b_wake" -v calls="$calls" -v failed="$failed" \
      -v f_own="$f_own" -v f_x="$f_x" -v f_wake="$f_wake" -v rows_f="$(tr '\n' ';' < "$work/floor-$tag")" \
      -v w_own="$w_own" -v w_x="$w_x" \
      -v top_calls="$top_calls" \
      -v m_fps="$m_fps" -v first="$(median < "$work/marevo-$tag-first")" \
      -v memory="$(median < "$work/marevo-$tag-memory")" -v host="$host" \
      -v rows_m="$(tr '\n' ';' < "$work/marevo-$tag")" -v rows_b="$(tr '\n' ';' < "$work/bumps-$tag")" 'BEGIN {
    printf "screen %s (Xvfb, 24-bit), medians of %d interleaved rounds of %d s\n", size, rounds, seconds
    printf "  %-8s %6s %8s %8s %8s %8s\n", "", "fps", "own %", "X %", "total %", "wake/f"
    printf "  %-8s %6.1f %8.2f %8.2f %8.2f %8.2f\n", "marevo", m_fps, m_own, m_x, m_own + m_x,
           m_wake / m_fps
    # With no delay left bumps could not keep the rate and waits for nothing:
    # its frames go uncounted.
    if (delay == 0)
      printf "  %-8s %6s %8.2f %8.2f %8.2f %8s   (-delay 0: slower than marevo'"'"'s rate)\n", "bumps",
             "max", b_own, b_x, b_own + b_x, "?"
    else
      printf "  %-8s %6d %8.2f %8.2f %8.2f %8.2f   (-delay %d)\n", "bumps", b_fps, b_own, b_x,
             b_own + b_x, b_wake / b_fps, delay
    printf "  %-8s %6d %8.2f %8.2f %8.2f %8.2f   (half of a frame changing, nothing drawn)\n", "floor",
           60, f_own, f_x, f_own + f_x, f_wake / 60
    printf "  %-8s %6d %8.2f %8.2f %8.2f %8s   (the same, each part written every frame)\n",
           "floor+w", 60, w_own, w_x, w_own + w_x, ""
    printf "  ratio marevo / bumps: own %.2f, X %.2f, total %.2f\n", m_own / b_own, m_x / b_x,
           (m_own + m_x) / (b_own + b_x)
    printf "  ratio marevo / floor: X %.2f, total %.2f\n", m_x / f_x, (m_own + m_x) / (f_own + f_x)
    printf "  ratio marevo / floor that writes: own %.2f, total %.2f\n", m_own / w_own,
           (m_own + m_x) / (w_own + w_x)
    printf "  marevo: time to first frame %.0f ms, peak memory %.1f MiB, host part of its own CPU %s%%\n",
           first, memory, host
    printf "  marevo: %s system calls a frame, %s of them failed; most: %s (per frame/failed)\n",
           calls, failed, top_calls
    printf "  rounds (own%% X%% wake-ups/s): marevo %s bumps %s floor %s\n", rows_m, rows_b, rows_f
  }'
  if [ -n "$hosted" ]; then
    h_own=$(cut -d' ' -f1 "$work/marevo-$tag-hosted" | median)
    h_x=$(cut -d' ' -f2 "$work/marevo-$tag-hosted" | median)
    h_wake=$(cut -d' ' -f3 "$work/marevo-$tag-hosted" | median)
    awk -v m_own="$m_own" -v m_x="$m_x" -v h_own="$h_own" -v h_x="$h_x" -v h_wake="$h_wake" \
        -v h_fps="$(median < "$work/marevo-$tag-hosted-fps")" \
        -v first="$(median < "$work/marevo-$tag-hosted-first")" \
        -v memory="$(median < "$work/marevo-$tag-hosted-memory")" \
        -v end="$(median < "$work/marevo-$tag-hosted-end")" \
        -v rows_h="$(tr '\n' ';' < "$work/marevo-$tag-hosted")" 'BEGIN {
      printf "  hosted   %6.1f %8.2f %8.2f %8.2f %8.2f   (in the root window it is handed)\n", h_fps,
             h_own, h_x, h_own + h_x, h_wake / h_fps
      printf "  ratio hosted / own window: own %.2f, X %.2f, total %.2f\n", h_own / m_own, h_x / m_x,
             (h_own + h_x) / (m_own + m_x)
      printf "  hosted: time to first frame %.0f ms, peak memory %.1f MiB, end on SIGTERM %.0f ms\n",
             first, memory, end
      printf "  rounds (own%% X%% wake-ups/s): hosted %s\n", rows_h
    }'
  fi
  for present in $presents; do
    p_own=$(cut -d' ' -f1 "$work/marevo-$tag-$present" | median)
    p_x=$(cut -d' ' -f2 "$work/marevo-$tag-$present" | median)
    p_wake=$(cut -d' ' -f3 "$work/marevo-$tag-$present" | median)
    awk -v present="$present" -v p_own="$p_own" -v p_x="$p_x" -v b_own="$b_own" -v b_x="$b_x" \
        -v p_wake="$p_wake" \
        -v p_fps="$(median < "$work/marevo-$tag-$present-fps")" \
        -v rows_p="$(tr '\n' ';' < "$work/marevo-$tag-$present")" 'BEGIN {
      printf "  %-8s %6.1f %8.2f %8.2f %8.2f %8.2f   (MAREVO_PRESENT=%s)\n", present, p_fps, p_own,
             p_x, p_own + p_x, p_wake / p_fps, present
      printf "  ratio %s / bumps: own %.2f, X %.2f, total %.2f\n", present, p_own / b_own, p_x / b_x,
             (p_own + p_x) / (b_own + b_x)
      printf "  rounds (own%% X%% wake-ups/s): %s %s\n", present, rows_p
    }'
  done
done
