#!/usr/bin/env bash
# The 32-bit Windows DLL: cross-built with mingw-w64 into build-win32, its
# export table, imports and floating-point code checked, then run under Wine
# by a Windows host on the frames that the Linux build answered, and every
# answer compared with the Linux one.
#
# Without the cross compiler or Wine the check says SKIPPED and passes; under
# CI (CI=true), which installs both through .ci/packages.d/windows.txt, their
# absence fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

fail() {
  echo "FAILED: windows: $*" >&2
  exit 1
}
unavailable() {
  if [ "${CI:-}" = "true" ]; then
    fail "$1 (CI installs it through .ci/packages.d/windows.txt)"
  fi
  echo "SKIPPED: windows: $1, so the 32-bit Windows DLL was not built or tested"
  exit 0
}

command -v i686-w64-mingw32-g++-win32 >/dev/null || command -v i686-w64-mingw32-g++ >/dev/null ||
  unavailable "the mingw-w64 cross compiler (package g++-mingw-w64-i686-win32) is not installed"
command -v i686-w64-mingw32-objdump >/dev/null ||
  unavailable "the mingw-w64 binutils (package binutils-mingw-w64-i686) are not installed"
command -v wine >/dev/null || unavailable "Wine (packages wine, wine32:i386) is not installed"
objdump=i686-w64-mingw32-objdump

echo "-- building ostrel.dll and the Windows hosts in build-win32"
cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
cmake --build build-win32 -j "$jobs"
dll=build-win32/src/ostrel.dll
hosts=(build-win32/tests/windows/host/ostrel_host.exe
       build-win32/tests/windows/host/ostrel_linked_host.exe
       build-win32/tests/windows/host/stage_probe.exe)
[ -f "$dll" ] || fail "$dll was not built"
[ -f build-win32/src/libostrel.dll.a ] || fail "the import library libostrel.dll.a was not built"

echo "-- export table of ostrel.dll"
exports=$("$objdump" -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/ {inside = 1; next}
       inside && /^[[:space:]]*\[/ {print $NF; next}
       {inside = 0}' | sort)
echo "$exports" | sed 's/^/   /'
# Exactly the functions the public headers declare ("OSTREL_CALL name(").
expected=$(grep -ohE 'OSTREL_CALL[[:space:]]+[A-Za-z_0-9]+[[:space:]]*\(' include/ostrel/ostrel.h \
  include/ostrel/detector.h | sed -E 's/OSTREL_CALL[[:space:]]+//; s/[[:space:]]*\(//' | sort)
if grep -q -e '@' -e '^_' <<<"$exports"; then
  fail "decorated export names (an @N suffix or a leading underscore)"
fi
[ "$exports" = "$expected" ] || fail "the DLL must export exactly the three functions and the detector functions"

echo "-- imports: system DLLs only, no MinGW runtime DLL"
for binary in "$dll" "${hosts[@]}"; do
  imports=$("$objdump" -p "$binary" | awk '/DLL Name:/ {print $3}')
  echo "   $(basename "$binary"): $(echo $imports)"
  while read -r name; do
    case "${name,,}" in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ntdll.dll) ;;
      ostrel.dll) [ "$binary" != "$dll" ] || fail "ostrel.dll imports itself" ;;
      *) fail "$(basename "$binary") needs $name, which a clean Windows does not have" ;;
    esac
  done <<<"$imports"
done

echo "-- no x87 arithmetic in the library's code (doubles go through SSE2)"
objects=$(find build-win32/src/CMakeFiles/ostrel_objects.dir -name '*.obj' | sort)
[ -n "$objects" ] || fail "no object files of the DLL found"
# Loads and stores only move values (a function returns its double on the
# x87 stack; a 64-bit integer becomes a double through an exact x87 load and
# a store that rounds as SSE2 would), and fabs and fchs only touch the sign;
# anything else, such as fadd, fmul or fsqrt, computes with x87 precision.
x87=$("$objdump" -d --no-show-raw-insn $objects |
  awk '$1 ~ /^[0-9a-f]+:$/ && $2 ~ /^f[a-z0-9]*$/ {print $2}' |
  grep -v -E '^f(ld|st|stp|ild)[lstq]*$|^f(abs|chs|xch|ldz|ld1|nstcw|ldcw|wait|nstsw|nclex)$' |
  sort | uniq -c || true)
[ -z "$x87" ] || fail "x87 arithmetic in the DLL's code:
$x87"

echo "-- Linux side: frames, calls and the Linux library's answers"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target windows_cases stage_probe
cases=build-win32/cases
build/tests/windows/windows_cases generate "$cases"
cp "$dll" "${hosts[@]}" "$cases/"

echo "-- Wine: a fresh 32-bit prefix"
WINEPREFIX=$(mktemp -d /tmp/ostrel-wine.XXXXXX)
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
if ! timeout --kill-after=10 600 wineboot --init >"$WINEPREFIX.boot.log" 2>&1; then
  tail -n 20 "$WINEPREFIX.boot.log" >&2
  rm -f "$WINEPREFIX.boot.log"
  fail "Wine could not set up its prefix within 10 minutes (log above)"
fi
rm -f "$WINEPREFIX.boot.log"
wineserver -w || true

# Runs a Windows program in the case folder, passing on its output without
# carriage returns; fails on a non-zero status or after ten minutes.
run_windows() {
  local out err status=0
  out=$(mktemp)
  err=$(mktemp)
  (cd "$cases" && timeout --kill-after=10 600 wine "$@") >"$out" 2>"$err" || status=$?
  tr -d '\r' <"$out"
  tr -d '\r' <"$err" >&2
  rm -f "$out" "$err"
  [ "$status" -eq 0 ] || fail "wine $* exited with status $status (124: timed out)"
}

echo "-- Windows host linked through the import library"
run_windows ostrel_linked_host.exe

echo "-- every stage, one by one, on both builds"
build/tests/windows/stage_probe "$cases" >"$cases/probe.linux.txt"
run_windows stage_probe.exe . >"$cases/probe.win32.txt"
diff -u "$cases/probe.linux.txt" "$cases/probe.win32.txt" >&2 ||
  fail "the stages of the Windows build differ from the Linux ones (diff above)"
echo "   $(grep -c '^frame' "$cases/probe.win32.txt") frames and all 2^24 colours: identical digests"

# Each run answers findPattern on every frame, and the detector interface
# (ostrel_find_pattern in five layouts, ostrel_detect with the default options
# and a small work budget, the report, ostrel_estimate_pose of every marker
# with and without lens distortion) with every float and double as its bits.
echo "-- the DLL on every frame, under Wine"
run_windows ostrel_host.exe ostrel.dll . results.win32.txt detector.win32.txt
build/tests/windows/windows_cases compare "$cases" results.win32.txt --require-found
build/tests/windows/windows_cases compare-detector "$cases" detector.win32.txt

echo "-- the same, from a host that runs the FPU at single precision, rounding down"
run_windows ostrel_host.exe ostrel.dll . results.win32-hostile-fpu.txt \
  detector.win32-hostile-fpu.txt --hostile-fpu
build/tests/windows/windows_cases compare "$cases" results.win32-hostile-fpu.txt --require-found
build/tests/windows/windows_cases compare-detector "$cases" detector.win32-hostile-fpu.txt
