#!/usr/bin/env bash
# The detection sweep in full: builds ostrel-detection-sweep (Release, in
# build-sweep) and prints its Markdown tables (docs/detection.md explains
# them). About ten minutes on two cores.
#
#   scripts/sweep.sh                   200 scenes per marker size and backdrop,
#                                      1,000 marker-free frames
#   scripts/sweep.sh --hard            the hard families instead: 40 scenes a
#                                      level, every family and the hard negatives
#   scripts/sweep.sh --family NAME     one family (or several, NAME,NAME)
#   scripts/sweep.sh --frames N ...    further arguments go to the program
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sweep -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF >/dev/null
cmake --build build-sweep --target ostrel-detection-sweep -j "$(nproc)" >/dev/null
program=build-sweep/measure/sweep/ostrel-detection-sweep
if [ ! -x "$program" ]; then
  echo "sweep: the program was not built: it needs libopencv-contrib-dev and libapriltag-dev" >&2
  exit 1
fi
exec "$program" "$@"
