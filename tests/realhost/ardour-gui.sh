#!/usr/bin/env bash
# Opens a plug-in's window in Ardour's GUI on a private Xvfb display, unattended: screenshot,
# optional clicks and drags, save with Ctrl+S, quit with Ctrl+Q, then the saved parameter values.
# Usage: ardour-gui.sh vst3|vst2 <plug-in> [options]   (options below; see also README.md)
# Every wait is bounded; Xvfb and Ardour run in process groups of their own, ended on every way
# out. Output lines start with "ZUB-GUI-"; exit 0 when every step and expectation held.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/ardour-env.sh"

usage() {
  cat >&2 <<'EOF'
usage: ardour-gui.sh vst3|vst2 <plug-in> [options]
  --name NAME          the plug-in's name as Ardour lists it (default "ZUB Harpenfold")
  --ui custom|generic  custom (default): the plug-in's own editor, the window the plug-in makes
                       inside Ardour's; generic: Ardour's window for the plug-in with Ardour's
                       generic controls (also for a plug-in that has an editor)
  --set N=V[,N=V...]   parameter values (Ardour's number, normalized) set in the session first
  --click X,Y          click at X,Y of the screenshot window (repeatable; in order with --drag)
  --drag X,Y,DX,DY     press at X,Y, move by DX,DY in ten steps, release
  --transport-keys X,Y with Ardour's window for the plug-in focused and the pointer at X,Y of
                       the screenshot window, Space must start Ardour's transport and Space stop
                       it (after the clicks and drags); fails unless the keyboard focus is on the
                       way to that window (it, a window inside it, or one holding it)
  --out DIR            folder for the screenshots and logs (default: a new one under TMPDIR)
  --screen WxH         size of the virtual screen (default 1920x1200)
  --settle SECONDS     longest wait for the window's picture to stop changing (default 10)
  --timeout SECONDS    bound of the whole run (default 240)
  --compare REF.png    fail unless the first screenshot matches REF.png (same size, and at
                       most PIXELS pixels differ by more than FUZZ percent of the colour range)
  --compare-tolerance FUZZ,PIXELS   (default 0,0: identical)
  --expect-change N    fail unless the saved value of parameter N differs from the first one
  --expect TEXT        fail unless the output holds TEXT (fixed string; repeatable)
  --keep               keep the throw-away home and session (path printed at the end)
EOF
  exit 2
}

[ $# -ge 2 ] || usage
format=$1 plugin=$2
shift 2
case $format in
  vst3) title_suffix='[VST3]' ;;
  vst2) title_suffix='[VST]' ;;
  *) usage ;;
esac

name="ZUB Harpenfold" ui=custom set_params="" out="" screen=1920x1200 limit=240 keep=0
reference="" fuzz=0 max_pixels=0 settle=10 transport_at=""
actions=() expect_change=() expect=()
while [ $# -gt 0 ]; do
  if [ "$1" = --keep ]; then
    keep=1
    shift
    continue
  fi
  [ $# -ge 2 ] || usage
  case $1 in
    --name) name=$2 ;;
    --ui) [ "$2" = custom ] || [ "$2" = generic ] || usage; ui=$2 ;;
    --set) [[ $2 =~ ^[0-9]+=[0-9.]+(,[0-9]+=[0-9.]+)*$ ]] || usage; set_params=${set_params:+$set_params,}$2 ;;
    --click) [[ $2 =~ ^[0-9]+,[0-9]+$ ]] || usage; actions+=("click,$2") ;;
    --drag) [[ $2 =~ ^[0-9]+,[0-9]+,-?[0-9]+,-?[0-9]+$ ]] || usage; actions+=("drag,$2") ;;
    --transport-keys) [[ $2 =~ ^[0-9]+,[0-9]+$ ]] || usage; transport_at=$2 ;;
    --out) out=$2 ;;
    --screen) [[ $2 =~ ^[0-9]+x[0-9]+$ ]] || usage; screen=$2 ;;
    --timeout) [[ $2 =~ ^[0-9]+$ ]] || usage; limit=$2 ;;
    --settle) [[ $2 =~ ^[0-9]+$ ]] || usage; settle=$2 ;;
    --compare) reference=$2 ;;
    --compare-tolerance) [[ $2 =~ ^[0-9.]+,[0-9]+$ ]] || usage; fuzz=${2%,*} max_pixels=${2#*,} ;;
    --expect-change) [[ $2 =~ ^[0-9]+$ ]] || usage; expect_change+=("$2") ;;
    --expect) expect+=("$2") ;;
    *) usage ;;
  esac
  shift 2
done

for tool in Xvfb xauth xdotool xwininfo import convert identify compare ardour ardour7-lua; do
  if ! command -v "$tool" >/dev/null; then
    echo "ZUB-GUI-FAIL missing tool $tool (scripts/setup.sh installs it)"
    exit 1
  fi
done

zub_ardour_env "$plugin" || exit 1
if [ -z "$out" ]; then
  out=$(mktemp -d "${TMPDIR:-/tmp}/zub-ardour-gui.XXXXXX")
fi
mkdir -p "$out" && out=$(cd "$out" && pwd)
log=$out/ardour-gui.log
: >"$log"
say() { printf '%s\n' "$*" | tee -a "$log"; }
fail() {
  say "ZUB-GUI-FAIL $*"
  exit 1
}

# --- time bounds ------------------------------------------------------------------------------
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
started=$(now)
deadline=$(($(date +%s) + limit))
after() { echo $(($(date +%s) + $1)); }
# within END: the clock is before END and before the run's deadline.
within() {
  local t
  t=$(date +%s)
  [ "$t" -lt "$1" ] && [ "$t" -lt "$deadline" ]
}
# lua_seconds: 90 s for an ardour7-lua run, less when the deadline is near (at least 20 s).
lua_seconds() {
  local l=$((deadline - $(date +%s)))
  [ $l -gt 90 ] && l=90
  [ $l -lt 20 ] && l=20
  echo $l
}

# Xvfb and Ardour each run under `timeout`, which leads a process group of its own; those
# timeouts are only the net for a killed script, which otherwise ends them itself.
ardour_pid="" xvfb_pid=""
# running PID: the process has not ended (an ended child stays a zombie until waited for, so
# kill -0 alone does not tell).
running() {
  local stat
  [ -n "$1" ] && stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}
# stop_group PID: TERM to the process group, KILL after 5 s.
stop_group() {
  local pid=$1
  running "$pid" || return 0
  kill -TERM -- "-$pid" 2>/dev/null
  for _ in $(seq 50); do
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null
}
cleanup() {
  [ -n "$ardour_pid" ] && stop_group "$ardour_pid"
  [ -n "$xvfb_pid" ] && stop_group "$xvfb_pid"
  wait 2>/dev/null
  if [ $keep -eq 1 ]; then
    echo "ZUB-GUI-KEPT $ZUB_WORK"
  else
    rm -rf "$ZUB_WORK"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- the session ------------------------------------------------------------------------------
if ! zub_ardour_scan "$format" "$ZUB_PLUGIN_COPY" >"$out/scan.log" 2>&1; then
  fail "Ardour's scanner failed (see $out/scan.log)"
fi
case $format in
  vst3) export VST3_PATH="$ZUB_WORK/plugins" ;;
  vst2) export LXVST_PATH="$ZUB_WORK/plugins" VST_PATH="$ZUB_WORK/plugins" ;;
esac
export ZUB_REALHOST_DIR="$here" ZUB_SESSION_DIR="$ZUB_WORK/session" ZUB_PLUGIN_FORMAT="$format"
export ZUB_PLUGIN_NAME="$name" ZUB_SET_PARAMS="$set_params"

# run_lua SCRIPT LOG: judged by what the script printed (ardour7-lua may abort as it exits).
# The plug-in may print to the same output, so lines are matched anywhere, not at their start.
run_lua() {
  (cd "$ZUB_WORK" && timeout -k 5 "$(lua_seconds)" ardour7-lua "$1" >"$2" 2>&1)
  grep -q 'ZUB-SESSION-OK' "$2"
}
if ! run_lua "$here/gui-session.lua" "$out/session.log"; then
  grep -o 'ZUB-FAIL.*' "$out/session.log" | tee -a "$log"
  fail "could not make the session (see $out/session.log)"
fi
read -r _ route_id processor_id < <(grep -o 'ZUB-GUI-IDS [0-9]* [0-9]*' "$out/session.log")
[ -n "${processor_id:-}" ] || fail "the session script printed no ids"
say "ZUB-GUI-SESSION route=$route_id processor=$processor_id"
grep -o 'ZUB-GUI-PARAM before .*' "$out/session.log" | tee -a "$log"
session_file=$ZUB_SESSION_DIR/zub.ardour

# The plug-in's window is open in the session's window state: Ardour opens it with the session.
# custom-ui="1" asks for the plug-in's own editor (Ardour's generic controls when it has none),
# custom-ui="0" for Ardour's generic controls.
[ "$ui" = custom ] && custom_ui=1 || custom_ui=0
window_line="<Window name=\"P-$route_id-$processor_id\" visible=\"1\" custom-ui=\"$custom_ui\"/>"
if grep -q '<UI>' "$session_file"; then
  sed -i "0,/<UI>/s||<UI>\n      $window_line|" "$session_file"
elif grep -q '<Extra>' "$session_file"; then
  sed -i "0,/<Extra>/s||<Extra>\n    <UI>\n      $window_line\n    </UI>|" "$session_file"
else
  sed -i "s|^</Session>|  <Extra>\n    <UI>\n      $window_line\n    </UI>\n  </Extra>\n</Session>|" "$session_file"
fi
grep -qF "$window_line" "$session_file" || fail "could not mark the plug-in's window open in the session"

# --- Ardour's configuration -------------------------------------------------------------------
# .a7: the first-run wizard has run (without it the wizard opens instead of the session).
# instant.xml: no dialog about a small locked-memory limit (ulimit -l).
# hide-dummy-backend=0: by default the GUI hides the Dummy backend and drops the saved engine
# state. The state needs every attribute Ardour requires (it skips a <State> lacking one, e.g.
# midi-option); with it the engine starts without a dialog, otherwise Ardour starts another
# engine and stops at "Engine I/O device has changed". try-autostart-engine and
# ARDOUR_TRY_AUTOSTART_ENGINE are Ardour's fallback when that first start fails (it retries at
# the session's rate instead of showing the audio set-up dialog).
conf=$XDG_CONFIG_HOME/ardour7
mkdir -p "$conf"
: >"$conf/.a7"
cat >"$conf/instant.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <no-memory-warning/>
</instant>
EOF
cat >"$conf/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Sine Wave" input-device=""
               output-device="" sample-rate="48000" buffer-size="1024" input-latency="0"
               output-latency="0" active="1" use-buffered-io="0" midi-option="No MIDI I/O"
               lru="$(date +%s)"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
export ARDOUR_TRY_AUTOSTART_ENGINE=1

# --- the display ------------------------------------------------------------------------------
# Xvfb picks a free display itself (-displayfd) and admits only clients with our cookie (it
# takes the cookies of its -auth file whatever display they name). With -maxclients 256 the bits
# of a window id above bit 21 tell the X client that made the window.
export XAUTHORITY=$ZUB_WORK/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
timeout -k 5 $((limit + 30)) Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -maxclients 256 \
  -screen 0 "${screen}x24" 3>"$ZUB_WORK/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
end=$(after 20)
while [ ! -s "$ZUB_WORK/display" ] && running "$xvfb_pid" && within "$end"; do
  sleep 0.1
done
display_number=$(tr -dc 0-9 <"$ZUB_WORK/display" 2>/dev/null)
[ -n "$display_number" ] || fail "Xvfb did not start (see $out/xvfb.log)"
export DISPLAY=:$display_number
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" 2>/dev/null
say "ZUB-GUI-DISPLAY $DISPLAY $screen"
screen_w=${screen%x*} screen_h=${screen#*x}

x() { timeout -k 2 10 "$@"; } # every X client call, bounded
shot_root() { x import -silent -window root "$out/$1.png" 2>/dev/null && say "ZUB-GUI-SCREEN $out/$1.png"; }
# toplevels: the windows on the screen (named or not: Ardour's message dialogs have no title).
toplevels() {
  local line
  x xwininfo -root -children 2>/dev/null | grep -E '^ +0x[0-9a-f]+ ' | while read -r line; do
    x xwininfo -id "${line%% *}" 2>/dev/null | grep -q IsViewable && echo "ZUB-GUI-TOPLEVEL $line"
  done
}
# geometry ID: "WxH+X+Y", the position being absolute on the screen.
geometry() {
  x xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { ax = $NF } /Absolute upper-left Y:/ { ay = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { if (w != "") printf "%dx%d+%d+%d\n", w, h, ax, ay }'
}
# chain ID: from the children of window ID down to a leaf, the largest child at each level;
# one line "id width height" each.
chain() {
  x xwininfo -tree -id "$1" 2>/dev/null | awk '
    BEGIN { n = 0 }
    /^ +0x[0-9a-f]+ / {
      match($0, /^ +/); depth[n] = RLENGTH; id[n] = $1
      split($(NF - 1), g, /[x+-]/); w[n] = g[1]; h[n] = g[2]; n++
    }
    END {
      for (i = -1; i + 1 < n && (i < 0 || depth[i + 1] > depth[i]); i = best) {
        best = -1
        for (j = i + 1; j < n && (i < 0 || depth[j] > depth[i]); j++)
          if (depth[j] == depth[i + 1] && (best < 0 || w[j] * h[j] > w[best] * h[best])) best = j
        print id[best], w[best], h[best]
      }
    }'
}
client_of() { echo $(($1 >> 21)); }

# --- Ardour -----------------------------------------------------------------------------------
timeout -k 5 $((limit + 30)) ardour -n -a "$session_file" >"$out/ardour.log" 2>&1 &
ardour_pid=$!
ardour_started=$(now)

# Ardour titles its window for the plug-in "<track>: <plug-in> (by <maker>) [VST3]" ([VST]).
pattern="^$(printf '%s' "Strings: $name" | sed 's/[][\.*^$(){}+?|/]/\\&/g') .*\\[VST3?\\]\$"
host_window="" end=$(after 120)
while within "$end" && running "$ardour_pid"; do
  for id in $(x xdotool search --maxdepth 1 --onlyvisible --name "$pattern" 2>/dev/null); do
    title=$(x xdotool getwindowname "$id")
    [[ $title == *"$title_suffix" ]] && host_window=$id && break
  done
  [ -n "$host_window" ] && break
  sleep 0.2
done
if [ -z "$host_window" ]; then
  running "$ardour_pid" || say "ZUB-GUI-NOTE Ardour ended before the window appeared"
  toplevels | tee -a "$log"
  shot_root screen-without-window
  grep -v '\[INFO\]' "$out/ardour.log" | tail -n 15 | sed 's/^/ardour: /'
  fail "Ardour did not open the plug-in's window (see $out/ardour.log)"
fi
window_seconds=$(since "$ardour_started")

# Ardour embeds a VST3 view in a window of its GUI's X connection, and a VST 2.4 editor in a
# window it makes on a second X connection of its own. The plug-in's window is the first one
# down the chain made by yet another client: the plug-in's own X connection.
plugin_window=""
if [ "$ui" = custom ]; then
  [ "$format" = vst3 ] && changes_wanted=1 || changes_wanted=2
  end=$(after 30)
  while [ -z "$plugin_window" ] && within "$end" && running "$ardour_pid"; do
    previous=$(client_of "$host_window") changes=0
    while read -r id _; do
      [[ $id == 0x* ]] || continue
      [ "$(client_of "$id")" = "$previous" ] && continue
      changes=$((changes + 1)) previous=$(client_of "$id")
      if [ $changes -eq $changes_wanted ]; then
        x xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && plugin_window=$(printf '0x%x' "$id")
        break
      fi
    done < <(chain "$host_window")
    [ -n "$plugin_window" ] || sleep 0.2
  done
  chain "$host_window" | sed 's/^/ZUB-GUI-CHAIN /' >>"$log"
  if [ -z "$plugin_window" ]; then
    x xwininfo -tree -id "$host_window" >>"$log" 2>&1
    shot_root screen-without-editor
    fail "Ardour's window for the plug-in holds no window of the plug-in's own (no editor?)"
  fi
  target=$plugin_window
else
  target=$host_window
fi
say "ZUB-GUI-HOST-WINDOW $(printf '0x%x' "$host_window") $(geometry "$host_window") $title"
[ -n "$plugin_window" ] && say "ZUB-GUI-PLUGIN-WINDOW $plugin_window $(geometry "$plugin_window")"
say "ZUB-GUI-WINDOW-SECONDS $window_seconds"

# A screenshot reads the screen: the window must lie on it, above Ardour's others.
read -r hw hh hx hy < <(geometry "$host_window" | tr 'x+' '  ')
if [ "$hx" -lt 0 ] || [ "$hy" -lt 0 ] || [ $((hx + hw)) -gt "$screen_w" ] || [ $((hy + hh)) -gt "$screen_h" ]; then
  x xdotool windowmove --sync "$host_window" 0 0 >/dev/null 2>&1
  say "ZUB-GUI-NOTE moved the window onto the screen: $(geometry "$host_window")"
fi
x xdotool windowraise "$host_window" >/dev/null 2>&1

# settled_shot NAME: screenshots of the window every 0.3 s until three in a row are the same and
# show more than one colour (drawn), for at most $settle s; the last one becomes NAME.png.
settled_shot() {
  local png=$out/$1.png raw=$ZUB_WORK/shot.ppm last=$ZUB_WORK/last.ppm same=0 taken=0 end
  end=$(after "$settle")
  while within "$end"; do
    if x import -silent -window "$target" "ppm:$raw" 2>/dev/null; then
      if [ $taken -eq 1 ] && cmp -s "$raw" "$last"; then same=$((same + 1)); else same=0; fi
      mv "$raw" "$last" && taken=1
      [ $same -ge 2 ] && [ "$(x identify -format %k "$last" 2>/dev/null)" -gt 1 ] && break
    fi
    sleep 0.3
  done
  [ $taken -eq 1 ] || fail "could not take a screenshot of window $target"
  [ $same -ge 2 ] || say "ZUB-GUI-NOTE the window did not settle within $settle s; $1.png is the last screenshot"
  x convert "$last" "png:$png" || fail "could not write $png"
  say "ZUB-GUI-SCREENSHOT $png $(x identify -format '%wx%h' "$png")"
}
x xdotool mousemove 0 0 >/dev/null 2>&1 # the pointer off the window: no hover highlight, no tooltip
settled_shot window
screenshot_seconds=$(since "$ardour_started")

# The screenshot against a reference picture (e.g. the editor rendered headless at the same zoom);
# compare-diff.png marks the pixels that differ.
compared=ok
if [ -n "$reference" ]; then
  shot_size=$(x identify -format '%wx%h' "$out/window.png") ref_size=$(x identify -format '%wx%h' "$reference" 2>/dev/null)
  if [ "$shot_size" != "$ref_size" ]; then
    say "ZUB-GUI-COMPARE $reference size $shot_size, reference ${ref_size:-unreadable}"
    compared=failed
  else
    differing=$(x compare -alpha off -metric AE -fuzz "$fuzz%" "$reference" "$out/window.png" \
      "$out/compare-diff.png" 2>&1 >/dev/null | awk '{ printf "%d", $1 }')
    say "ZUB-GUI-COMPARE $reference $shot_size differing=${differing:-?} fuzz=$fuzz% allowed=$max_pixels"
    [ -n "$differing" ] && [ "$differing" -le "$max_pixels" ] || compared=failed
  fi
fi

# --- clicks and drags, in the screenshot window's coordinates -----------------------------------
read -r _ _ tx ty < <(geometry "$target" | tr 'x+' '  ')
for action in "${actions[@]}"; do
  IFS=, read -r kind ax ay dx dy <<<"$action"
  px=$((tx + ax)) py=$((ty + ay))
  if [ "$kind" = click ]; then
    x xdotool mousemove "$px" "$py" sleep 0.1 click 1 || fail "xdotool could not click"
    say "ZUB-GUI-CLICK $ax $ay"
  else
    steps=(mousemove "$px" "$py" sleep 0.1 mousedown 1 sleep 0.1)
    for i in $(seq 1 10); do
      steps+=(mousemove $((px + dx * i / 10)) $((py + dy * i / 10)) sleep 0.05)
    done
    x xdotool "${steps[@]}" sleep 0.1 mouseup 1 || fail "xdotool could not drag"
    say "ZUB-GUI-DRAG $ax $ay $dx $dy"
  fi
  sleep 0.3
done
if [ ${#actions[@]} -gt 0 ]; then
  x xdotool mousemove 0 0 >/dev/null 2>&1 # no hover highlight in the next screenshot
  settled_shot window-after
fi

# Ctrl+S and Ctrl+Q are typed into Ardour's editor window. (No window manager: a window gets the
# keyboard focus with XSetInputFocus.)
editor=$(x xdotool search --maxdepth 1 --onlyvisible --name ' - Ardour$' 2>/dev/null | head -1)
[ -n "$editor" ] || fail "Ardour's editor window is not there"

# --- Space over the plug-in's window: Ardour's transport --------------------------------------
# X gives a key to the deepest window under the pointer that takes keys, inside the focused
# window: a plug-in's window that takes every key keeps Space from Ardour. Ardour writes where its
# playhead stands with its editor's state at every save (the session's instant.xml); it is read
# before, after Space and Space a second and a half apart, and once more a second later.
transport=ok
# saved_playhead: Ctrl+S, then the playhead (samples) that Ardour wrote; nothing when it did not.
saved_playhead() {
  local instant=$ZUB_SESSION_DIR/instant.xml marker=$ZUB_WORK/before-playhead stamp value end
  touch "$marker"
  x xdotool windowfocus "$editor" key --clearmodifiers ctrl+s >/dev/null 2>&1
  end=$(after 20)
  while within "$end" && running "$ardour_pid"; do
    if [ "$instant" -nt "$marker" ]; then
      # Ardour writes the file again for each part of its window state: wait until it rests.
      stamp=$(stat -c %y "$instant")
      sleep 0.3
      if [ "$(stat -c %y "$instant")" = "$stamp" ]; then
        value=$(sed -n 's/.*<Editor [^>]* playhead="\([0-9]*\)".*/\1/p' "$instant" | head -1)
        [ -n "$value" ] && echo "$value" && return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}
if [ -n "$transport_at" ]; then
  IFS=, read -r kx ky <<<"$transport_at"
  read -r _ _ tx ty < <(geometry "$target" | tr 'x+' '  ')
  # keys_pass_target ID: a key typed with the focus on window ID and the pointer over the
  # screenshot window passes that window on its way: ID is that window, a window inside it, or one
  # that holds it up to Ardour's window for the plug-in.
  keys_pass_target() {
    local focus=$(($1)) w=$((target)) id
    while [ -n "$w" ] && [ "$w" -ne 0 ]; do
      [ "$w" -eq "$focus" ] && return 0
      [ "$w" -eq $((host_window)) ] && break
      w=$(x xwininfo -children -id "$w" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
      [ -n "$w" ] && w=$((w))
    done
    for id in $(x xwininfo -tree -id "$target" 2>/dev/null | awk '/^ +0x[0-9a-f]+ / { print $1 }'); do
      [ $((id)) -eq "$focus" ] && return 0
    done
    return 1
  }
  # Were the focus left elsewhere (on Ardour's editor window, say), Space would reach Ardour
  # without passing the plug-in, and the check would hold whatever the plug-in does with keys.
  space_over_plugin() {
    local focus="" end
    x xdotool windowfocus "$host_window" mousemove $((tx + kx)) $((ty + ky)) >/dev/null 2>&1
    end=$(after 5)
    while :; do
      focus=$(x xdotool getwindowfocus -f 2>/dev/null)
      [[ $focus =~ ^[0-9]+$ ]] && keys_pass_target "$focus" && break
      within "$end" || fail "the keyboard focus is on window $(printf '0x%x' "${focus:-0}") ($(x xdotool getwindowname "${focus:-0}" 2>/dev/null)), not on the way to the plug-in's window: Space would reach Ardour without passing the plug-in"
      sleep 0.1
    done
    say "ZUB-GUI-FOCUS $(printf '0x%x' "$focus")"
    x xdotool sleep 0.2 key space >/dev/null 2>&1
  }
  before=$(saved_playhead) || fail "Ctrl+S wrote no playhead into $ZUB_SESSION_DIR/instant.xml"
  space_over_plugin
  sleep 1.5
  space_over_plugin
  sleep 0.3
  stopped=$(saved_playhead) || fail "Ctrl+S wrote no playhead after Space"
  sleep 1
  later=$(saved_playhead) || fail "Ctrl+S wrote no playhead after Space"
  say "ZUB-GUI-TRANSPORT playhead before=$before after-space-space=$stopped a-second-later=$later"
  if [ "$stopped" -le "$before" ]; then
    transport="Space over the plug-in's window did not start Ardour's transport"
  elif [ "$later" -ne "$stopped" ]; then
    transport="Space over the plug-in's window did not stop Ardour's transport"
  else
    say "ZUB-GUI-TRANSPORT started and stopped"
  fi
  x xdotool mousemove 0 0 >/dev/null 2>&1
fi

# --- save with Ctrl+S and quit with Ctrl+Q ----------------------------------------------------
x xdotool windowraise "$editor" windowfocus "$editor" >/dev/null 2>&1
touch "$ZUB_WORK/before-save"
save_started=$(now)
x xdotool key --clearmodifiers ctrl+s
saved=0 end=$(after 30)
while within "$end" && running "$ardour_pid"; do
  [ "$session_file" -nt "$ZUB_WORK/before-save" ] && [ -s "$session_file" ] && saved=1 && break
  sleep 0.2
done
[ $saved -eq 1 ] || fail "Ctrl+S did not save the session"
say "ZUB-GUI-SAVED $(since "$save_started") s"
sleep 0.5 # Ardour writes the snapshot through a temporary file, then the history and the rest

# Ardour asks before quitting when the session changed after Ctrl+S (a plug-in setting a
# parameter by itself does that); Return gives the dialog's default answer, "Save and quit".
x xdotool windowfocus "$editor" key --clearmodifiers ctrl+q >/dev/null 2>&1
quit="" asked=0 end=$(after 30)
while within "$end"; do
  running "$ardour_pid" || {
    quit=clean
    break
  }
  dialog=$(x xdotool search --maxdepth 1 --onlyvisible --name '^Unsaved Session$' 2>/dev/null | head -1)
  if [ -n "$dialog" ] && [ $asked -eq 0 ]; then
    asked=1
    say "ZUB-GUI-NOTE the session changed after Ctrl+S; Ardour asked, answered Save and quit"
    x xdotool windowfocus "$dialog" sleep 0.2 key Return >/dev/null 2>&1
  fi
  sleep 0.2
done
if [ -z "$quit" ]; then
  # Still there: a dialog of another kind, or a hang. Keep what is on the screen.
  toplevels | tee -a "$log"
  shot_root screen-at-quit
  stop_group "$ardour_pid"
  quit=terminated
fi
wait "$ardour_pid"
ardour_status=$?
ardour_pid=""
say "ZUB-GUI-QUIT $quit exit=$ardour_status"
stop_group "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""

# --- what the saved session holds -------------------------------------------------------------
export ZUB_PROCESSOR_ID=$processor_id
if ! run_lua "$here/gui-readback.lua" "$out/readback.log"; then
  grep -o 'ZUB-FAIL.*' "$out/readback.log" | tee -a "$log"
  fail "could not read the saved session back (see $out/readback.log)"
fi
grep -o 'ZUB-GUI-PARAM after .*' "$out/readback.log" | tee -a "$log"
changes=$(awk '
  $1 == "ZUB-GUI-PARAM" {
    n = ""; for (i = 5; i <= NF; i++) n = n (n == "" ? "" : " ") $i
    if ($2 == "before") { before[$3] = $4; name[$3] = n }
    else if (($3 in before) && before[$3] != $4) print "ZUB-GUI-CHANGED", $3, before[$3], "->", $4, name[$3]
  }' "$log")
[ -n "$changes" ] && say "$changes"
say "ZUB-GUI-TIME window=$window_seconds screenshot=$screenshot_seconds total=$(since "$started")"

status=0
if [ "$compared" != ok ]; then
  say "ZUB-GUI-FAIL the screenshot does not match $reference"
  status=1
fi
if [ "$transport" != ok ]; then
  say "ZUB-GUI-FAIL $transport"
  status=1
fi
if [ "$quit" != clean ]; then
  say "ZUB-GUI-FAIL Ardour did not quit on Ctrl+Q"
  status=1
fi
for number in "${expect_change[@]}"; do
  if ! grep -q "^ZUB-GUI-CHANGED $number " <<<"$changes"; then
    say "ZUB-GUI-FAIL parameter $number did not change"
    status=1
  fi
done
for text in "${expect[@]}"; do
  if ! grep -qF -- "$text" "$log"; then
    say "ZUB-GUI-FAIL missing from the output: $text"
    status=1
  fi
done
[ $status -eq 0 ] && say "ZUB-GUI-OK"
exit $status
