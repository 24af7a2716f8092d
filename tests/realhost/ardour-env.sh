# Sourced by the real-host scripts: a throw-away home for Ardour and a copy of the plug-in.
#   zub_ardour_env <plug-in path>   sets ZUB_WORK, HOME, XDG_*, ZUB_PLUGIN_COPY
# The copy gets a time stamp in the past: Ardour ignores a scan-cache entry that is not newer
# than the plug-in file, and touching the build's own file would make the build relink it.

zub_ardour_env() {
  local plugin=$1
  if [ ! -e "$plugin" ]; then
    echo "realhost: no plug-in at $plugin" >&2
    return 1
  fi
  ZUB_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zub-ardour.XXXXXX")
  export HOME="$ZUB_WORK/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
  mkdir -p "$ZUB_WORK/plugins"
  cp -a "$plugin" "$ZUB_WORK/plugins/"
  ZUB_PLUGIN_COPY="$ZUB_WORK/plugins/$(basename "$plugin")"
  find "$ZUB_PLUGIN_COPY" -exec touch -h -d '2 minutes ago' {} +
  export ZUB_WORK ZUB_PLUGIN_COPY
  trap 'rm -rf "$ZUB_WORK"' EXIT
}

zub_ardour_lib=/usr/lib/ardour7

# zub_ardour_scan vst3|vst2 <path>: runs Ardour's scanner on the plug-in; prints what it printed.
zub_ardour_scan() {
  local scanner
  case $1 in
    vst3) scanner=$zub_ardour_lib/ardour-vst3-scanner ;;
    vst2) scanner=$zub_ardour_lib/ardour-vst-scanner ;;
    *) echo "realhost: unknown format $1" >&2; return 2 ;;
  esac
  LD_LIBRARY_PATH=$zub_ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    timeout 60 "$scanner" -f -v "$2"
}
