#!/usr/bin/env bash
# The main job: builds the tools, writes the printable marker, renders the
# sample frame from it (the marker on its sheet, seen at an angle over a
# textured desk, blurred and noisy), detects the marker, prints the corners
# and writes an overlay picture to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target ostrel-detect ostrel-marker ostrel-render-sample >/dev/null
mkdir -p out samples

build/tools/marker/ostrel-marker out/marker.png
build/tools/marker/ostrel-marker out/marker.svg
echo "printable marker: out/marker.svg (10 cm) and out/marker.png"
build/tools/sample/ostrel-render-sample samples/sample.png
echo "detected:"
build/tools/detect/ostrel-detect --overlay out/sample-overlay.png samples/sample.png
echo "overlay: out/sample-overlay.png (green outer outline, blue inner outline," \
  "yellow corner pairs, red ring round corner 0 by the dot)"
