#!/usr/bin/env bash
# A few seconds of the detection sweep (two scenes per marker size and
# backdrop, twenty marker-free frames), so that the sweep and its rivals'
# corner conventions keep working; its figures mean little at this size.
# The full table comes from scripts/sweep.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=build/measure/sweep/ostrel-detection-sweep
if [ ! -x "$program" ]; then
  echo "detection sweep: $program was not built (libopencv-contrib-dev or libapriltag-dev missing?); skipped"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$program" --quick >"$log" 2>&1; then
  cat "$log"
  echo "detection sweep: the quick run failed"
  exit 1
fi
for table in "Correct answers" "Corner error" "Pose error" "Marker-free frames" "Time per frame" \
  "Work units"; do
  if ! grep -q "### $table" "$log"; then
    cat "$log"
    echo "detection sweep: the table \"$table\" is missing"
    exit 1
  fi
done
if grep -q "no photographs found" "$log"; then
  echo "detection sweep: ran without photographs (python3-skimage missing?)"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
fi
echo "detection sweep: the quick run printed every table"

# The benchmark on the sweep's scenes, a few frames each (timings meaningless).
bench=build/bench/detection_comparison
if [ -x "$bench" ]; then
  if ! "$bench" --benchmark_min_time=0.001 >"$log" 2>&1; then
    cat "$log"
    echo "detection sweep: the detection benchmark's smoke run failed"
    exit 1
  fi
  echo "detection sweep: the detection benchmark ran"
elif [ "${CI:-}" = "true" ]; then
  echo "detection sweep: $bench was not built"
  exit 1
fi
