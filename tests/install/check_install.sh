#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and builds a small C host
# against it twice: as a CMake project with find_package(ostrel), and with
# pkg-config and the plain C compiler (`pkg-config --static` when the library
# is static). Both hosts must run. The installed tools must run from the
# prefix without LD_LIBRARY_PATH, and again once the prefix has been moved.
# The examples are built against it as well, as the README shows.
# Arguments: BUILD_DIR SOURCE_DIR GENERATOR C_COMPILER CXX_COMPILER [FLAGS]
set -euo pipefail
build=$1 source=$2 generator=$3 cc=$4 cxx=$5 cflags=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for file in include/ostrel/ostrel.h include/ostrel/detector.h include/ostrel/calibration.h; do
  [ -f "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
cmp -s "$source/LICENSE" "$prefix/share/doc/ostrel/LICENSE" ||
  { echo "the install lacks share/doc/ostrel/LICENSE, the tree's LICENSE"; exit 1; }
pc=$(find "$prefix" -name ostrel.pc)
config=$(find "$prefix" -name ostrelConfig.cmake)
library=$(find "$prefix" -name 'libostrel.so*' -o -name 'libostrel.a' | head -n1)
[ -n "$pc" ] && [ -n "$config" ] && [ -n "$library" ] || {
  echo "install lacks the library, ostrel.pc or ostrelConfig.cmake"; cat "$work/install.log"; exit 1; }
libdir=$(dirname "$library")

echo "-- CMake find_package"
cmake -S "$source/tests/install/consumer" -B "$work/cmake-build" -G "$generator" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/cmake-build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
"$work/cmake-build/consumer"

echo "-- pkg-config and the plain compiler"
export PKG_CONFIG_PATH=$(dirname "$pc")
static=()
case "$library" in *.a) static=(--static) ;; esac
flags=$(pkg-config "${static[@]}" --cflags ostrel)
libs=$(pkg-config "${static[@]}" --libs ostrel)
case "$flags" in *"$prefix"*) ;; *) echo "pkg-config points elsewhere: $flags"; exit 1 ;; esac
# shellcheck disable=SC2086
"$cc" $cflags $flags -o "$work/pc-consumer" "$source/tests/install/consumer/consumer.c" $libs
LD_LIBRARY_PATH=$libdir "$work/pc-consumer"
# As docs/building.md shows: the library's folder as the run path, and then
# no LD_LIBRARY_PATH at all.
# shellcheck disable=SC2086
"$cc" $cflags $flags -o "$work/pc-rpath-consumer" "$source/tests/install/consumer/consumer.c" $libs \
  -Wl,-rpath,"$(pkg-config --variable=libdir ostrel)"
env -u LD_LIBRARY_PATH "$work/pc-rpath-consumer"

detect_from() {
  env -u LD_LIBRARY_PATH "$1/bin/ostrel-detect" "$source/samples/sample.png" | grep ": marker id 0 score" >/dev/null ||
    { echo "$1/bin/ostrel-detect found no marker in the sample"; exit 1; }
}
if [ -x "$prefix/bin/ostrel-detect" ]; then
  echo "-- the installed tools, in place and moved"
  detect_from "$prefix"
  mv "$prefix" "$work/moved"
  detect_from "$work/moved"
  "$work/moved/bin/ostrel-marker" "$work/marker.png"
  mv "$work/moved" "$prefix"
  echo "installed tools run without LD_LIBRARY_PATH"
fi

echo "-- the examples, on their own"
cmake -S "$source/examples" -B "$work/examples-build" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/examples-configure.log" || { cat "$work/examples-configure.log"; exit 1; }
cmake --build "$work/examples-build" >"$work/examples-build.log" || { cat "$work/examples-build.log"; exit 1; }
for example in ostrel-example-c ostrel-example-cpp; do
  "$work/examples-build/$example" "$source/samples/sample.png" | grep "^corner 0: outer" >/dev/null ||
    { echo "$example found no marker in the sample"; exit 1; }
done
"$work/examples-build/ostrel-example-detector" "$source/samples/sample.png" | grep "^marker 0: id 0, score" >/dev/null ||
  { echo "ostrel-example-detector found no validated marker in the sample"; exit 1; }
echo "examples found the marker"
