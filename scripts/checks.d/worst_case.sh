#!/usr/bin/env bash
# Short run of the worst-case benchmark: every stress frame once or twice
# beside the realistic frames, so that a stress frame that crashes or hangs
# shows up in CI, and the log shows the ratios (`x_realistic`). A run this
# short times roughly; for real numbers run build/bench/worst_case_bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name="worst case"
source scripts/checks.d/lib/check.sh
program=build/bench/worst_case_bench
[ -x "$program" ] || check_skip "$program was not built (Google Benchmark missing?)"
"$program" --benchmark_min_time=0.01 2>&1 | grep -E '^(WorstCase|Detect|Benchmark|-)'
