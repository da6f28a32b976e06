#!/usr/bin/env bash
# The static library (-DOSTREL_BUILD_SHARED=OFF) as a C host uses it: built
# in build-static, installed into a scratch prefix, then linked by the C
# compiler into a host through find_package(ostrel) (the target brings the
# C++ runtime) and through `pkg-config --static` (Libs.private brings it);
# the installed tools and the examples must work from that prefix too.
set -euo pipefail
cd "$(dirname "$0")/../.."
check_name="static library"
source scripts/checks.d/lib/check.sh
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B build-static -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_SHARED=OFF \
  -DOSTREL_BUILD_TESTS=OFF >/dev/null
# Only what is installed: the library and the tools.
cmake --build build-static -j "$jobs" --target ostrel ostrel-detect ostrel-marker ostrel-calibrate >/dev/null
bash tests/install/check_install.sh build-static "$PWD" Ninja "$(command -v cc)" "$(command -v c++)" ||
  check_fail "the installed static library did not work (output above)"
echo "static library: usable from C with CMake and with pkg-config --static"
