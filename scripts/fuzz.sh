#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, each from its seed corpus.
# Usage: scripts/fuzz.sh <build folder> [seconds per target]
set -euo pipefail
build=$1
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  work=$(mktemp -d)
  home=$(mktemp -d) # the target's temporary home (HOME, XDG folders) goes in here
  seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds/." "$work/"
  echo "fuzz: $name for ${seconds}s"
  ZUB_TEST_TMPDIR="$home" ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" 2>&1 | tail -n 12
  rm -rf "$work" "$home"
done
[ "$found" = 1 ] || echo "fuzz: no targets"
