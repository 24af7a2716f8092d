#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: packages that are
# already installed are skipped, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git ca-certificates
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev llvm-14 clang-format-14
  # driver program
  libsndfile1-dev
  # VST3 SDK (pluginterfaces, base, public.sdk) as shipped with JUCE's module sources
  juce-modules-source-data
  # drawing, text, windows
  libcairo2-dev libfontconfig-dev libfreetype-dev libx11-dev libxcb1-dev libxkbcommon-dev
  fonts-liberation2 fonts-comic-neue fontconfig
  # file dialogs and message boxes of the editor
  zenity
  # window tests (input injected through XTest, the pointer's shape read through XFixes);
  # Ardour's GUI driven under Xvfb (xdotool, xwininfo, ImageMagick's import, convert and compare
  # for screenshots)
  xvfb xauth libxcb-xtest0-dev libxcb-xfixes0-dev xdotool x11-utils imagemagick
  # bench/editor-idle.sh: the X requests of an idle editor, logged by a proxy X server
  xtrace
  # real hosts for integration tests
  ardour
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo -E); fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
