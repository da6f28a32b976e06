#!/usr/bin/env bash
# Runs the C interface tests and a small host of the shipped shared library
# under valgrind memcheck, from the release build: any invalid read or write,
# use of uninitialised memory or leaked block fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name=valgrind
source scripts/checks.d/lib/check.sh

command -v valgrind >/dev/null || check_skip "valgrind is not installed"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target test_api ostrel_api_driver

memcheck=(valgrind --quiet --error-exitcode=1 --leak-check=full
          --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes)
"${memcheck[@]}" build/tests/test_api --gtest_brief=1
"${memcheck[@]}" build/tests/reliability/ostrel_api_driver
echo "valgrind: test_api and ostrel_api_driver clean (no errors, no leaks)"
