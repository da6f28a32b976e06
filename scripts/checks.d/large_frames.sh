#!/usr/bin/env bash
# The slower cases on the benchmarks' own large frames, left out of every
# build's test run because the quick cases find the same faults: the fused
# filter chain against the plain stages on the benchmark frames at 1280x720
# and 1920x1080, and findPattern on a small stack on every benchmark frame.
# Runs the test programs of the release build (build/).
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name="large frames"
source scripts/checks.d/lib/check.sh
fastpath=build/tests/fastpath/test_fastpath
reliability=build/tests/reliability/test_reliability
for program in "$fastpath" "$reliability"; do
  [ -x "$program" ] || check_skip "$program was not built"
done
export OSTREL_LARGE_FRAMES=1
"$fastpath" --gtest_filter='*OnBenchmarkFrames*' --gtest_brief=1
"$reliability" --gtest_filter='SmallStack.BenchmarkFramesComplete' --gtest_brief=1
