#!/usr/bin/env bash
# A few seconds of the detection sweep (two scenes per marker size and
# backdrop, twenty marker-free frames), so that the sweep and its rivals'
# corner conventions keep working; its figures mean little at this size.
# The full table comes from scripts/sweep.sh.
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

# The benchmark on the sweep's scenes, a few frames each (timings meaningless).
bench=build/bench/detection_comparison
[ -x "$bench" ] || check_skip "$bench was not built"
"$bench" --benchmark_min_time=0.001 >"$log" 2>&1 ||
  { cat "$log"; check_fail "the detection benchmark's smoke run failed (output above)"; }
echo "detection sweep: the detection benchmark ran"
