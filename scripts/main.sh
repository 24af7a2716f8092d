#!/usr/bin/env bash
# Sets up, builds, renders a demo through the engine and builds the plug-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)"

mkdir -p out
echo
echo "Rendering the demo (embedded excitation, default settings with Decay 0.6 and Mix 0.4):"
build/release/bin/harpenfold-render --set Decay=0.6 --set Mix=0.4 --output "$root/out/harpenfold-demo.wav"

echo
echo "Plug-ins:"
for p in "build/release/plugins/ZUB Harpenfold.vst3" \
         "build/release/plugins/ZUB Harpenfold_x64.so" \
         "build/release/plugins/ZUB Harpenfold.aaxplugin"; do
  if [ -e "$p" ]; then echo "  $root/$p"; fi
done

echo
echo "The editor as a host shows it (drawn without a display):"
build/release/bin/harpenfold-editor --render-png "$root/out/harpenfold-editor.png" --zoom 100
echo "  $root/out/harpenfold-editor.png"
echo "To play with it in a window: build/release/bin/harpenfold-editor (needs an X display)"
