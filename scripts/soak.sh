#!/usr/bin/env bash
# Soak: 100,000 frames (or the count given) of 160x120 through one
# initOstrel/finishOstrel cycle, from the release build; fails when an answer
# changes or memory grows (heap in use and resident set after 1,000 frames
# against the end).
#
#   scripts/soak.sh [FRAMES [WIDTH HEIGHT]]
#
# FRAMES at least 30 (two rounds of the 15 soak frames; memory is measured
# after 1,000 frames or half the run, whichever comes first), WIDTH and HEIGHT
# 16 to 4096, both or neither.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target ostrel_soak >/dev/null
build/tests/reliability/ostrel_soak "$@"
