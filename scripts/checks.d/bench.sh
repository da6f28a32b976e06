#!/usr/bin/env bash
# Smoke run of the benchmark program on the smallest frame size: every
# benchmark runs a few frames, so a benchmark that crashes or no longer
# builds shows up in CI. The timings of such a short run mean nothing; the
# full table comes from scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name=bench
source scripts/checks.d/lib/check.sh
program=build/bench/ostrel_bench
[ -x "$program" ] || check_skip "$program was not built (Google Benchmark missing?)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$program" --benchmark_filter='/640x480$' --benchmark_min_time=0.001 >"$log" 2>&1; then
  cat "$log"
  check_fail "the smoke run failed (output above)"
fi
echo "bench: every benchmark ran on 640x480 frames"
