#!/usr/bin/env bash
# The editor drawn without a display, for comparison with a host's screenshot of it, in a
# throw-away home (the editor program reads and writes the user's settings and preset folder).
# Usage: editor-reference.sh <harpenfold-editor> <out.png> [harpenfold-editor options ...]
# e.g. editor-reference.sh bin/harpenfold-editor decay.png --zoom 100 --set Decay=0.6 --restored
# (--restored: a session opened again shows its values as the preset's own, without the mark of a
# modified preset, as the plug-in does after a host restored its state).
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: editor-reference.sh <harpenfold-editor> <out.png> [options ...]" >&2
  exit 2
fi
program=$1 out=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/zub-reference.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_CACHE_HOME="$work/.cache" XDG_DATA_HOME="$work/.local/share" \
  "$program" --render-png "$out" "$@"
