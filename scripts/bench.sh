#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them all in one run,
# single-threaded, then prints one table per frame family and size: each
# benchmark's time per frame in milliseconds (the median of three
# repetitions) and its ratio to findPattern on the same frames. A full run
# (no FILTER) then times findPattern on the worst-case frames at 640x480 and
# prints each as a ratio to the realistic frame of that run.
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
cmake --build build-bench --target ostrel_bench worst_case_bench -j "$(nproc)" >/dev/null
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

[ "$filter" = "." ] || exit 0
# The worst-case frames (bench/worst_case_bench.cpp). Each benchmark times
# its frame and a realistic frame of the same size side by side and reports
# the ratio itself (x_realistic); its console output is read, as CSV cannot
# hold a counter that the first benchmark lacks.
build-bench/bench/worst_case_bench --benchmark_min_time="$min_time" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_color=false 2>/dev/null >"$csv"
awk '
  $1 ~ /^WorstCase\// {
    name = $1
    if (name ~ /_(mean|stddev|cv)$/) next
    sub(/_median$/, "", name)
    n = split(name, part, "/")
    ms = $2
    if ($3 == "us") ms /= 1000
    if ($3 == "ns") ms /= 1000000
    ratio = "-"
    for (i = 4; i <= NF; i++) if ($i ~ /^x_realistic=/) { ratio = $i; sub(/^x_realistic=/, "", ratio) }
    if (part[3] != size) {
      size = part[3]
      printf "\nworst case/%s (findPattern)\n", size
      printf "  %-26s %12s %14s\n", "frame", "ms / frame", "x realistic"
    }
    printf "  %-26s %12.3f %14s\n", part[2], ms, ratio == "-" ? "-" : sprintf("%.2f", ratio)
  }' "$csv"
