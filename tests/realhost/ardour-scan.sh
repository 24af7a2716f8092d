#!/usr/bin/env bash
# Scans a plug-in with Ardour's own scanner in a throw-away home and checks what it reports.
# Usage: ardour-scan.sh vst3|vst2 <plug-in (.vst3 bundle or .so)> [expected text ...]
# Exit 0 when the scanner exits 0 and its output and cache file hold every expected text
# (fixed strings, e.g. 'category="Fx|Reverb"').
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/ardour-env.sh"

format=$1 plugin=$2
shift 2
zub_ardour_env "$plugin" || exit 1

out=$(zub_ardour_scan "$format" "$ZUB_PLUGIN_COPY" 2>&1)
status=$?
cache=$(find "$XDG_CACHE_HOME" -type f \( -name '*.v3i' -o -name '*.v2i' -o -name '*.vst*' \) -exec cat {} + 2>/dev/null)
printf '%s\n' "$out"
if [ -n "$cache" ]; then
  printf -- '--- scan cache ---\n%s\n' "$cache"
fi
if [ $status -ne 0 ]; then
  echo "realhost: scanner exited with $status" >&2
  exit 1
fi
missing=0
for expected in "$@"; do
  if ! grep -qF -- "$expected" <<<"$out$cache"; then
    echo "realhost: missing from the scan: $expected" >&2
    missing=1
  fi
done
exit $missing
