#!/usr/bin/env bash
# Builds and runs every test: the release build, the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the checks of optional
# parts (each says plainly when it is skipped). First installs the Debian
# packages that are missing (scripts/setup.sh), unless the run that started
# it already has (OSTREL_SETUP_DONE=1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export OSTREL_SETUP_DONE=1
jobs=$(nproc)

echo "== release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== ThreadSanitizer build: detectors on several threads at once"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE_THREAD=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target test_detector
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/detector/test_detector

# Further checks drop their scripts into scripts/checks.d/; each runs in turn
# (windows.sh for both Windows architectures). lib/ holds what they share.
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    echo "== $(basename "$check" .sh)"
    bash "$check"
  done
fi
echo "== all tests passed"
