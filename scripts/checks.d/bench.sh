#!/usr/bin/env bash
# Smoke run of the benchmark program on the smallest frame size: every
# benchmark runs a few frames, so a benchmark that crashes or no longer
# builds shows up in CI. The timings of such a short run mean nothing; the
# full table comes from scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=build/bench/ostrel_bench
if [ ! -x "$program" ]; then
  echo "bench: $program was not built (Google Benchmark missing?); smoke run skipped"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$program" --benchmark_filter='/640x480$' --benchmark_min_time=0.001 >"$log" 2>&1; then
  cat "$log"
  echo "bench: the smoke run failed"
  exit 1
fi
echo "bench: every benchmark ran on 640x480 frames"
