#!/usr/bin/env bash
# A few seconds of the detection sweep (two scenes per marker size and
# backdrop, twenty marker-free frames), so that the sweep and its rivals'
# corner conventions keep working, and a few scenes of every hard family
# with both renderers (two a level, one of the frames above 4 megapixels),
# so that every family's scenes, the second renderer and the hard tables
# keep working; the figures mean little at this size and no goal is
# asserted. The full tables come from scripts/sweep.sh (and --hard).
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name="detection sweep"
source scripts/checks.d/lib/check.sh
program=build/measure/sweep/ostrel-detection-sweep
[ -x "$program" ] ||
  check_skip "$program was not built (libopencv-contrib-dev or libapriltag-dev missing?)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" --quick >"$log" 2>&1 || { cat "$log"; check_fail "the quick run failed (output above)"; }
for table in "Correct answers" "Corner error" "Pose error" "Marker-free frames" "Time per frame" \
  "Work units"; do
  grep -q "### $table" "$log" || { cat "$log"; check_fail "the table \"$table\" is missing"; }
done
if grep -q "no photographs found" "$log"; then
  check_in_ci && check_fail "ran without photographs (python3-skimage missing?)"
  echo "detection sweep: ran without photographs (python3-skimage missing?)"
fi
echo "detection sweep: the quick run printed every table"

"$program" --hard --quick --renderer both --threads 2 >"$log" 2>&1 ||
  { cat "$log"; check_fail "the quick hard run failed (output above)"; }
for table in "ring-ink: " "frame-size: " "finger: " "edge: " "lens: " "ostrel_detect against the goal" \
  "Hard negatives" "The two renderers"; do
  grep -q "### $table" "$log" || { cat "$log"; check_fail "the hard table \"$table\" is missing"; }
done
if grep -q "could not be placed" "$log"; then
  cat "$log"
  check_fail "some hard family's scenes could not be placed (output above)"
fi
echo "detection sweep: the quick hard run printed every family's table"

# The benchmark on the sweep's scenes, a few frames each (timings meaningless).
bench=build/bench/detection_comparison
[ -x "$bench" ] || check_skip "$bench was not built"
"$bench" --benchmark_min_time=0.001 >"$log" 2>&1 ||
  { cat "$log"; check_fail "the detection benchmark's smoke run failed (output above)"; }
echo "detection sweep: the detection benchmark ran"
