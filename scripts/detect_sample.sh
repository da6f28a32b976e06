#!/usr/bin/env bash
# The main job: installs the Debian packages that are missing (the build's,
# the image libraries and FFmpeg's), builds the tools, writes the printable
# marker, renders the sample frame from it (the marker on its sheet, seen at
# an angle over a textured desk, blurred and noisy), detects the marker,
# prints its score and sub-pixel corners (and, for comparison, the three
# functions' whole-pixel answer) and writes an overlay picture to look at.
# OSTREL_JOBS sets the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tools video

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "building the tools in build/"
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release &&
  cmake --build build -j "${OSTREL_JOBS:-$(nproc)}" --target ostrel-detect ostrel-marker ostrel-render-sample; } \
  >"$log" 2>&1; then
  cat "$log"
  echo "detect_sample: the build failed (output above)" >&2
  exit 1
fi
mkdir -p out samples

build/tools/marker/ostrel-marker out/marker.png
build/tools/marker/ostrel-marker out/marker.svg
echo "printable marker: out/marker.svg (10 cm) and out/marker.png"
build/testkit/sample/ostrel-render-sample samples/sample.png
echo "detected (validated marker, sub-pixel corners):"
build/tools/detect/ostrel-detect --overlay out/sample-overlay.png samples/sample.png
echo "detected by the three functions (findPattern, whole pixels):"
build/tools/detect/ostrel-detect --compat samples/sample.png
echo "overlay: out/sample-overlay.png (green outer outline, blue inner outline," \
  "yellow corner pairs, red ring round corner 0 by the dot)"
