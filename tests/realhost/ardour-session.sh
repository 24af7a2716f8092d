#!/usr/bin/env bash
# Runs a headless Ardour session (Dummy backend, sine input) with a plug-in of ours.
# Usage: ardour-session.sh vst3|vst2 <plug-in> <lua script> [expected text ...]
# The plug-in is copied into a throw-away folder, scanned, and offered to Ardour through
# VST3_PATH / LXVST_PATH. The script runs with ZUB_REALHOST_DIR (this folder, for
# session-common.lua), ZUB_SESSION_DIR and ZUB_PLUGIN_FORMAT in its environment.
# Judged by what the script prints: it must print "ZUB-SESSION-OK" and every expected text.
# (ardour7-lua may abort while it exits, after the session is closed: its exit code is not used.)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/ardour-env.sh"

format=$1 plugin=$2 script=$3
shift 3
zub_ardour_env "$plugin" || exit 1

if ! zub_ardour_scan "$format" "$ZUB_PLUGIN_COPY" >"$ZUB_WORK/scan.log" 2>&1; then
  cat "$ZUB_WORK/scan.log"
  echo "realhost: scanner failed" >&2
  exit 1
fi

case $format in
  vst3) export VST3_PATH="$ZUB_WORK/plugins" ;;
  vst2) export LXVST_PATH="$ZUB_WORK/plugins" VST_PATH="$ZUB_WORK/plugins" ;;
esac
export ZUB_REALHOST_DIR="$here" ZUB_SESSION_DIR="$ZUB_WORK/session" ZUB_PLUGIN_FORMAT="$format"

out=$(cd "$ZUB_WORK" && timeout 120 ardour7-lua "$script" 2>&1)
printf '%s\n' "$out"
status=0
grep -q 'ZUB-SESSION-OK' <<<"$out" || { echo "realhost: the session script did not finish" >&2; status=1; }
for expected in "$@"; do
  if ! grep -qF -- "$expected" <<<"$out"; then
    echo "realhost: missing from the session output: $expected" >&2
    status=1
  fi
done
exit $status
