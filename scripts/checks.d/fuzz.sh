#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz/) and runs each for a bounded time
# from the seed corpus in fuzz/corpus/<target>/. A crash, leak, hang (one
# input slower than the timeout) or memory blow-up fails the check and leaves
# the input in build-fuzz/artifacts/.
#
#   OSTREL_FUZZ_SECONDS  time per target (default 90, the replay of the seeds
#                        included; targets run side by side)
#   OSTREL_FUZZ_TARGETS  which targets (default: every one that was built)
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name=fuzz
source scripts/checks.d/lib/check.sh
check_skip_note="so the fuzz targets did not run (install clang and libclang-rt-14-dev)"

seconds=${OSTREL_FUZZ_SECONDS:-90}
cxx=$(command -v clang++ || command -v clang++-14 || true)
cc=$(command -v clang || command -v clang-14 || true)

[ -n "$cxx" ] && [ -n "$cc" ] || check_skip "clang not found"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
  check_skip "clang cannot link libFuzzer with the sanitizers"

CC="$cc" CXX="$cxx" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_SANITIZE=ON -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null

targets=${OSTREL_FUZZ_TARGETS:-}
if [ -z "$targets" ]; then
  # Listed once: a pipe into grep -q could end ninja early and, with
  # pipefail, make a present target look missing.
  known=$(ninja -C build-fuzz -t targets all 2>/dev/null)
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    if grep -q "^fuzz/fuzz_$name:" <<<"$known"; then
      targets="$targets $name"
    else
      check_in_ci && check_fail "fuzz_$name is not part of the build"
      echo "fuzz: fuzz_$name is not part of the build" >&2
    fi
  done
fi
for name in $targets; do cmake --build build-fuzz --target "fuzz_$name" >/dev/null; done

mkdir -p build-fuzz/artifacts
pids=()
for name in $targets; do
  # New inputs go to a working corpus in the build folder; the seeds in the
  # repository stay as they are.
  mkdir -p "build-fuzz/corpus/$name" "fuzz/corpus/$name"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/fuzz_$name" "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" \
    >"build-fuzz/fuzz_$name.log" 2>&1 &
  pids+=("$!:$name")
done

status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  name=${entry#*:}
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/fuzz_$name.log")
    echo "fuzz_$name: clean, $runs inputs in ${seconds} s"
  else
    status=1
    echo "FAILED: fuzz: fuzz_$name; log build-fuzz/fuzz_$name.log:" >&2
    grep -E 'ERROR|SUMMARY|broken|Test unit written|timeout' "build-fuzz/fuzz_$name.log" | head -20
  fi
done
exit "$status"
