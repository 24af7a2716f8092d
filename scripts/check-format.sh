#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what clang-format makes of it.
# Usage: scripts/check-format.sh          list the files that differ (exit 1 if any)
#        scripts/check-format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "check-format: clang-format-14 is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -co --exclude-standard '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | sort -u)
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if [ "${1:-}" = "--fix" ]; then
    "$tool" -i "$f"
  elif ! "$tool" "$f" | cmp -s - "$f"; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'check-format: differs from .clang-format: %s\n' "${bad[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
