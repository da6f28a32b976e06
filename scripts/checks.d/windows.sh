#!/usr/bin/env bash
# The Windows DLLs, 32-bit and 64-bit (for 64-bit hosts such as the Unity
# editor): each cross-built with mingw-w64 into build-win32 or build-win64;
# its export table must be exactly the functions the public headers declare,
# under their plain names; it must need only system DLLs; the 32-bit one must
# hold no x87 arithmetic. Then, under Wine, a C host linked through the import
# library must run, every filter stage built for Windows must give the Linux
# build's digests on the check's frames and on all 2^24 colours, and the DLL
# must give the Linux library's answers on those frames, every float and
# double bit for bit: the 32-bit one through ostrel_host (findPattern and the
# detector interface, behind a stub that also checks the calling convention
# and the floating-point state, once more from a host whose FPU runs at
# single precision rounding down), the 64-bit one through detector_host.
#
#   scripts/checks.d/windows.sh        both, the 32-bit DLL first
#   scripts/checks.d/windows.sh 32     the 32-bit DLL alone
#   scripts/checks.d/windows.sh 64     the 64-bit DLL alone
#
# Without an architecture's cross compiler or Wine its check says SKIPPED
# and passes; under CI (CI=true), which installs both through
# .ci/packages.d/windows.txt and windows64.txt, their absence fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -eq 0 ]; then
  bash scripts/checks.d/windows.sh 32
  bash scripts/checks.d/windows.sh 64
  exit 0
fi

case "$1" in
  32)
    triplet=i686-w64-mingw32 toolchain=cmake/toolchain-mingw-i686.cmake
    compiler_package=g++-mingw-w64-i686-win32
    binutils_package=binutils-mingw-w64-i686 dll_format=pei-i386 topic=windows
    wine=$(command -v wine || true) wine_package="wine, wine32:i386" wine_arch=win32
    ;;
  64)
    triplet=x86_64-w64-mingw32 toolchain=cmake/toolchain-mingw-x86_64.cmake
    compiler_package=g++-mingw-w64-x86-64-win32
    binutils_package=binutils-mingw-w64-x86-64 dll_format=pei-x86-64 topic=windows64
    wine=$(command -v wine64 || true) wine_package=wine64 wine_arch=win64
    [ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
    ;;
  *)
    echo "usage: scripts/checks.d/windows.sh [32|64]" >&2
    exit 2
    ;;
esac
bits=$1
build=build-win$bits
jobs=$(nproc)
check_name=windows$bits
source scripts/checks.d/lib/check.sh
check_skip_note="so the $bits-bit Windows DLL was not built or tested (scripts/setup.sh $topic installs what it needs)"

command -v "$triplet-g++-win32" >/dev/null || command -v "$triplet-g++" >/dev/null ||
  check_skip "the mingw-w64 cross compiler (package $compiler_package) is not installed"
command -v "$triplet-objdump" >/dev/null ||
  check_skip "the mingw-w64 binutils (package $binutils_package) are not installed"
[ -n "$wine" ] || check_skip "$bits-bit Wine (package $wine_package) is not installed"
objdump=$triplet-objdump

echo "-- building the $bits-bit ostrel.dll and the Windows hosts in $build"
# The 32-bit DLL is checked by ostrel_host, the 64-bit one by detector_host.
hosts=(ostrel_linked_host stage_probe)
if [ "$bits" = 32 ]; then hosts+=(ostrel_host); else hosts+=(detector_host); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build "$build" -j "$jobs" --target ostrel "${hosts[@]}"
dll=$build/src/ostrel.dll
host_files=()
for host in "${hosts[@]}"; do host_files+=("$build/tests/windows/host/$host.exe"); done
[ -f "$dll" ] || check_fail "$dll was not built"
"$objdump" -f "$dll" | grep "file format $dll_format" >/dev/null || check_fail "$dll is not a $bits-bit DLL"
[ -f "$build/src/libostrel.dll.a" ] || check_fail "the import library libostrel.dll.a was not built"

echo "-- export table of ostrel.dll"
exports=$("$objdump" -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/ {inside = 1; next}
       inside && /^[[:space:]]*\[/ {print $NF; next}
       {inside = 0}' | sort)
echo "$exports" | sed 's/^/   /'
# Exactly the functions the public headers declare ("OSTREL_CALL name(").
expected=$(grep -ohE 'OSTREL_CALL[[:space:]]+[A-Za-z_0-9]+[[:space:]]*\(' include/ostrel/ostrel.h \
  include/ostrel/detector.h include/ostrel/calibration.h | sed -E 's/OSTREL_CALL[[:space:]]+//; s/[[:space:]]*\(//' | sort)
[ -n "$exports" ] || check_fail "no export table read from $dll"
if grep -q -e '@' -e '^_' <<<"$exports"; then
  check_fail "decorated export names (an @N suffix or a leading underscore)"
fi
[ "$exports" = "$expected" ] || check_fail "the DLL must export exactly the functions of the public headers:
$(diff <(echo "$expected") <(echo "$exports"))"

echo "-- imports: system DLLs only, no MinGW runtime DLL"
for binary in "$dll" "${host_files[@]}"; do
  imports=$("$objdump" -p "$binary" | awk '/DLL Name:/ {print $3}')
  echo "   $(basename "$binary"): $(echo $imports)"
  while read -r name; do
    case "${name,,}" in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
      ostrel.dll) [ "$binary" != "$dll" ] || check_fail "ostrel.dll imports itself" ;;
      *) check_fail "$(basename "$binary") needs $name, which a clean Windows does not have" ;;
    esac
  done <<<"$imports"
done

if [ "$bits" = 32 ]; then
  echo "-- no x87 arithmetic in the library's code (doubles go through SSE2)"
  objects=$(find "$build/src/CMakeFiles/ostrel_objects.dir" -name '*.obj' | sort)
  [ -n "$objects" ] || check_fail "no object files of the DLL found"
  # Loads and stores only move values (a function returns its double on the
  # x87 stack; a 64-bit integer becomes a double through an exact x87 load
  # and a store that rounds as SSE2 would), and fabs and fchs only touch the
  # sign; anything else, such as fadd, fmul or fsqrt, computes with x87
  # precision. (64-bit code has no x87 doubles to begin with.)
  x87=$("$objdump" -d --no-show-raw-insn $objects |
    awk '$1 ~ /^[0-9a-f]+:$/ && $2 ~ /^f[a-z0-9]*$/ {print $2}' |
    grep -v -E '^f(ld|st|stp|ild)[lstq]*$|^f(abs|chs|xch|ldz|ld1|nstcw|ldcw|wait|nstsw|nclex)$' |
    sort | uniq -c || true)
  [ -z "$x87" ] || check_fail "x87 arithmetic in the DLL's code:
$x87"
fi

echo "-- Linux side: frames, calls and the Linux library's answers"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target ostrel windows_cases stage_probe
cases=$build/cases
rm -rf "$cases"
build/tests/windows/windows_cases generate "$cases"
cp "$dll" "${host_files[@]}" "$cases/"

echo "-- Wine: a fresh $bits-bit prefix"
WINEPREFIX=$(mktemp -d "/tmp/ostrel-wine$bits.XXXXXX")
export WINEPREFIX WINEARCH=$wine_arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log"
}
trap cleanup EXIT
if ! timeout --kill-after=10 600 "$wine" wineboot --init >"$WINEPREFIX.boot.log" 2>&1; then
  tail -n 20 "$WINEPREFIX.boot.log" >&2
  check_fail "Wine could not set up its prefix within 10 minutes (log above)"
fi
wineserver -w || true

# Runs a Windows program in the case folder, passing on its output without
# carriage returns; fails on a non-zero status or after ten minutes.
run_windows() {
  local out err status=0
  out=$(mktemp)
  err=$(mktemp)
  (cd "$cases" && timeout --kill-after=10 600 "$wine" "$@") >"$out" 2>"$err" || status=$?
  tr -d '\r' <"$out"
  tr -d '\r' <"$err" >&2
  rm -f "$out" "$err"
  [ "$status" -eq 0 ] || check_fail "$(basename "$wine") $* exited with status $status (124: timed out)"
}

echo "-- Windows host linked through the import library"
run_windows ostrel_linked_host.exe

echo "-- every stage, one by one, on both builds"
build/tests/windows/stage_probe "$cases" >"$cases/probe.linux.txt"
run_windows stage_probe.exe . >"$cases/probe.win$bits.txt"
diff -u "$cases/probe.linux.txt" "$cases/probe.win$bits.txt" >&2 ||
  check_fail "the stages of the $bits-bit Windows build differ from the Linux ones (diff above)"
echo "   $(grep -c '^frame' "$cases/probe.win$bits.txt") frames and all 2^24 colours: identical digests"

if [ "$bits" = 32 ]; then
  # Each run answers findPattern on every frame, and the detector interface
  # (ostrel_find_pattern in five layouts, ostrel_detect with the default
  # options and a small work budget, the report, ostrel_estimate_pose of
  # every marker with and without lens distortion) with every float and
  # double as its bits.
  echo "-- the DLL on every frame, under Wine"
  run_windows ostrel_host.exe ostrel.dll . results.win32.txt detector.win32.txt
  build/tests/windows/windows_cases compare "$cases" results.win32.txt --require-found
  build/tests/windows/windows_cases compare-detector "$cases" detector.win32.txt

  echo "-- the same, from a host that runs the FPU at single precision, rounding down"
  run_windows ostrel_host.exe ostrel.dll . results.win32-hostile-fpu.txt \
    detector.win32-hostile-fpu.txt --hostile-fpu
  build/tests/windows/windows_cases compare "$cases" results.win32-hostile-fpu.txt --require-found
  build/tests/windows/windows_cases compare-detector "$cases" detector.win32-hostile-fpu.txt
else
  echo "-- the detector interface on every frame, under 64-bit Wine"
  run_windows detector_host.exe ostrel.dll . detector.win64.txt
  build/tests/windows/windows_cases compare-detector "$cases" detector.win64.txt
fi
echo "$check_name: the $bits-bit DLL answers as the Linux library"
