#!/usr/bin/env bash
# What an open editor costs while nobody touches it: harpenfold-editor's own window open and
# untouched under a virtual X server (Xvfb) for a while, measured from outside the program.
#
#   CPU       the time the program's threads ran (/proc/PID/task/*/schedstat, in nanoseconds:
#             the tick-sampled user and system times of /proc/PID/stat miss or overcharge short
#             wake-ups) as a share of one core, in a run straight on the server; beside it, that
#             of a process that only wakes every 33 ms (the idle tick's period) over the same
#             time, the floor on this machine
#   requests  what it wrote to its X connection, per second, in a second run: xtrace sits
#             between the program and the server and logs every request; the kinds seen are
#             listed too
#
# The window opens at the top left of the screen with the pointer in the far corner; after a
# settling time (first drawing, fonts) the figures are taken over the measured time.
#
# Usage: bench/editor-idle.sh [--seconds N] [--settle N] [--editor PATH]
#   --seconds  the measured time (default 30)
#   --settle   seconds between the window's opening and the measurement (default 3)
#   --editor   the program (default build/release/bin/harpenfold-editor)
# Needs Xvfb, xtrace and xdotool (scripts/setup.sh). Not a test: it prints the figures and fails
# only when it cannot measure. HOME and the XDG folders point at a temporary folder.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=30
settle=3
editor="$root/build/release/bin/harpenfold-editor"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --editor) editor="$2"; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "editor-idle: unknown argument $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xtrace xdotool; do
  command -v "$tool" >/dev/null || { echo "editor-idle: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done
[ -x "$editor" ] || { echo "editor-idle: no program at $editor (build it first)" >&2; exit 1; }

tmp="$(mktemp -d /tmp/editor-idle.XXXXXX)"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_CACHE_HOME="$tmp/home/.cache" XDG_STATE_HOME="$tmp/home/.local/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

xvfb_pid="" xtrace_pid="" editor_pid="" sleeper_pid="" fake=""
cleanup() {
  exec 4>&- 2>/dev/null || true
  for pid in $sleeper_pid $editor_pid $xtrace_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # xtrace leaves its socket behind; the lock is ours.
  [ -n "$fake" ] && rm -f "/tmp/.X11-unix/X$fake" "/tmp/.X$fake-lock"
  rm -rf "$tmp"
}
trap cleanup EXIT

# waits up to $2 tenths of a second for the command $1 to succeed
wait_for() {
  for _ in $(seq "$2"); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# -noreset: the server stays as it is when the first run's program leaves (a reset would cut off
# the proxy).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
wait_for '[ -s "$tmp/display" ]' 100 || { echo "editor-idle: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
real="$(head -n1 "$tmp/display")"

# The proxy's display: the first number from 300 on that nobody uses, claimed with a lock file
# as X servers claim theirs (a second proxy on the same number would take its socket over).
for n in $(seq 300 399); do
  [ -e "/tmp/.X11-unix/X$n" ] && continue
  if (set -o noclobber; echo "$$" >"/tmp/.X$n-lock") 2>/dev/null; then
    fake=$n
    break
  fi
done
[ -n "$fake" ] || { echo "editor-idle: no free display number for xtrace" >&2; exit 1; }
xtrace -n -k -d ":$real" -D ":$fake" -o "$tmp/requests.log" >"$tmp/xtrace.out" 2>&1 &
xtrace_pid=$!
wait_for '[ -S "/tmp/.X11-unix/X$fake" ]' 100 || { echo "editor-idle: xtrace did not start" >&2; cat "$tmp/xtrace.out" >&2; exit 1; }

DISPLAY=":$real" xdotool mousemove 1279 1023
lines() { wc -l <"$tmp/requests.log"; }
# nanoseconds the threads of process $1 have run so far
cpu_of() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d\n", ns }'; }

# One run of the program on display $1: opens its window, waits for the settling time, then
# sets t0/t1 (seconds), c0/c1 (CPU nanoseconds) and, through the proxy, l0/l1 (lines of its log) around
# the measured time, and quits it.
measure() {
  local display="$1" input="$tmp/input-$1"
  : >"$tmp/out"
  # Standard input stays open (its end would quit the program) until the script says quit.
  mkfifo "$input"
  exec 4<>"$input"
  DISPLAY="$display" "$editor" <"$input" >"$tmp/out" 2>"$tmp/err" &
  editor_pid=$!
  wait_for 'grep -q "^open " "$tmp/out"' 300 || { echo "editor-idle: the window did not open" >&2; cat "$tmp/err" >&2; exit 1; }
  sleep "$settle"
  # Beside it, a process that does nothing but wake every 33 ms, the editor's idle tick: what
  # waking alone costs on this machine at this moment (virtual machines charge much for it).
  perl -e 'select(undef, undef, undef, 0.033) while 1' &
  sleeper_pid=$!
  t0="$(date +%s.%N)" c0="$(cpu_of "$editor_pid")" s0="$(cpu_of "$sleeper_pid")" l0="$(lines)"
  sleep "$seconds"
  t1="$(date +%s.%N)" c1="$(cpu_of "$editor_pid")" s1="$(cpu_of "$sleeper_pid")" l1="$(lines)"
  kill "$sleeper_pid"
  wait "$sleeper_pid" 2>/dev/null || true
  sleeper_pid=""
  kill -0 "$editor_pid" 2>/dev/null || { echo "editor-idle: the program ended early" >&2; cat "$tmp/err" >&2; exit 1; }
  echo quit >&4
  wait "$editor_pid" || true
  editor_pid=""
  exec 4>&-
}

# The CPU straight on the server (a proxy's round trips would cost the program more than the
# server's do), then the requests through the proxy.
touch "$tmp/requests.log"
measure ":$real"
awk -v t0="$t0" -v t1="$t1" -v c="$((c1 - c0))" -v s="$((s1 - s0))" '
  BEGIN {
    t = t1 - t0
    printf "editor-idle: %.1f s untouched, straight on Xvfb\n", t
    printf "  CPU       %.3f %% of one core (%.1f ms)\n", 100 * c / 1e9 / t, c / 1e6
    printf "            beside it, waking every 33 ms and nothing else: %.3f %% (%.1f ms)\n", 100 * s / 1e9 / t, s / 1e6
  }'
measure ":$fake"
r="$(sed -n "$((l0 + 1)),${l1}p" "$tmp/requests.log" | grep -c -E '^[0-9]+:<:[0-9a-f]+:' || true)"
awk -v t0="$t0" -v t1="$t1" -v r="$r" '
  BEGIN {
    t = t1 - t0
    printf "editor-idle: %.1f s untouched, through xtrace\n", t
    printf "  requests  %.2f a second (%d)\n", r / t, r
  }'
# The kinds of request in the measured time, most frequent first.
sed -n "$((l0 + 1)),${l1}p" "$tmp/requests.log" | grep -E '^[0-9]+:<:[0-9a-f]+:' |
  sed -E 's/^[^:]+:<:[^:]+: *[0-9]+: *//; s/^([A-Za-z0-9-]*Request\([0-9,]+\)): *([A-Za-z]+).*/\2/' |
  sort | uniq -c | sort -rn | awk '{ printf "            %6d %s\n", $1, $2 }'
