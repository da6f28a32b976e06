#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them all in one run,
# single-threaded, then prints one table per frame family and size: each
# benchmark's time per frame in milliseconds (the median of three
# repetitions) and its ratio to findPattern on the same frames.
#
#   scripts/bench.sh                 everything (a few minutes)
#   scripts/bench.sh --quick         shorter timing, for a first look
#   scripts/bench.sh FILTER [ARGS]   only benchmarks matching the regex FILTER;
#                                    further ARGS go to the benchmark program
set -euo pipefail
cd "$(dirname "$0")/.."

min_time=0.5
repetitions=3
if [ "${1:-}" = "--quick" ]; then
  min_time=0.1
  repetitions=1
  shift
fi
filter="${1:-.}"
[ $# -gt 0 ] && shift

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target ostrel_bench -j "$(nproc)" >/dev/null
if [ ! -x build-bench/bench/ostrel_bench ]; then
  echo "bench: the benchmark program was not built (is libbenchmark-dev installed?)" >&2
  exit 1
fi

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
build-bench/bench/ostrel_bench --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv "$@" >"$csv"

# Benchmarks are named what/family/WxH; real_time is per frame, in ms.
awk -F, '
  NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
  {
    name = $col["name"]; gsub(/"/, "", name)
    # With repetitions only the medians count.
    if (name ~ /_(mean|stddev|cv)$/) next
    sub(/_median$/, "", name)
    n = split(name, part, "/")
    if (n < 3) next
    what = part[1]; set = part[2] "/" part[3]
    if (!(set in seen)) { seen[set] = 1; sets[++nsets] = set }
    if (!((set, what) in ms)) rows[set, ++count[set]] = what
    ms[set, what] = $col["real_time"]
  }
  END {
    for (s = 1; s <= nsets; s++) {
      set = sets[s]
      base = ((set, "findPattern") in ms) ? ms[set, "findPattern"] : 0
      printf "\n%s\n", set
      printf "  %-26s %12s %14s\n", "benchmark", "ms / frame", "x findPattern"
      for (r = 1; r <= count[set]; r++) {
        what = rows[set, r]
        ratio = base > 0 ? sprintf("%.2f", ms[set, what] / base) : "-"
        printf "  %-26s %12.3f %14s\n", what, ms[set, what], ratio
      }
    }
  }' "$csv"
