#!/usr/bin/env bash
# The 64-bit Windows DLL, for 64-bit hosts such as the Unity editor:
# cross-built with mingw-w64 into build-win64; its export table must be the
# Linux library's, it must need only system DLLs, a C host linked through its
# import library must run under 64-bit Wine, every filter stage built for
# 64-bit Windows must give the Linux build's digests on the Windows check's
# frames and on all 2^24 colours, and the detector interface must give the
# Linux library's answers on those frames, every float and double bit for bit.
#
# Without the cross compiler or 64-bit Wine the check says SKIPPED and
# passes; under CI (CI=true), which installs both through
# .ci/packages.d/windows64.txt, their absence fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

fail() {
  echo "FAILED: windows64: $*" >&2
  exit 1
}
unavailable() {
  if [ "${CI:-}" = "true" ]; then
    fail "$1 (CI installs it through .ci/packages.d/windows64.txt)"
  fi
  echo "SKIPPED: windows64: $1, so the 64-bit Windows DLL was not built or tested" \
    "(scripts/setup.sh windows64 installs what it needs)"
  exit 0
}

command -v x86_64-w64-mingw32-g++-win32 >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null ||
  unavailable "the mingw-w64 cross compiler (package g++-mingw-w64-x86-64-win32) is not installed"
command -v x86_64-w64-mingw32-objdump >/dev/null ||
  unavailable "the mingw-w64 binutils (package binutils-mingw-w64-x86-64) are not installed"
wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || [ ! -x /usr/lib/wine/wine64 ] || wine64=/usr/lib/wine/wine64
[ -n "$wine64" ] || unavailable "64-bit Wine (package wine64) is not installed"
objdump=x86_64-w64-mingw32-objdump

echo "-- building the 64-bit ostrel.dll, a linked host and the stage probe in build-win64"
cmake -S . -B build-win64 -G Ninja -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake >/dev/null
cmake --build build-win64 -j "$jobs" --target ostrel ostrel_linked_host stage_probe detector_host
dll=build-win64/src/ostrel.dll
hosts=(build-win64/tests/windows/host/ostrel_linked_host.exe build-win64/tests/windows/host/stage_probe.exe
       build-win64/tests/windows/host/detector_host.exe)
[ -f "$dll" ] || fail "$dll was not built"
"$objdump" -f "$dll" | grep -q 'file format pei-x86-64' || fail "$dll is not a 64-bit DLL"

echo "-- export table: the Linux library's"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target ostrel windows_cases stage_probe
exports=$("$objdump" -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/ {inside = 1; next}
       inside && /^[[:space:]]*\[/ {print $NF; next}
       {inside = 0}' | sort)
linux_exports=$(nm -D --defined-only build/src/libostrel.so | awk '$2 == "T" {print $3}' | sort)
echo "$exports" | sed 's/^/   /'
[ -n "$exports" ] || fail "no export table read from $dll"
[ "$exports" = "$linux_exports" ] || fail "the DLL's exports differ from the Linux library's:
$(diff <(echo "$linux_exports") <(echo "$exports"))"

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

cases=build-win64/cases
rm -rf "$cases"
build/tests/windows/windows_cases generate "$cases" >/dev/null
cp "$dll" "${hosts[@]}" "$cases/"

echo "-- Wine: a fresh 64-bit prefix"
WINEPREFIX=$(mktemp -d /tmp/ostrel-wine64.XXXXXX)
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log"
}
trap cleanup EXIT
if ! timeout --kill-after=10 600 "$wine64" wineboot --init >"$WINEPREFIX.boot.log" 2>&1; then
  tail -n 20 "$WINEPREFIX.boot.log" >&2
  fail "Wine could not set up its prefix within 10 minutes (log above)"
fi
wineserver -w || true

# Runs a Windows program in the case folder, passing on its output without
# carriage returns; fails on a non-zero status or after ten minutes.
run_windows() {
  local out err status=0
  out=$(mktemp)
  err=$(mktemp)
  (cd "$cases" && timeout --kill-after=10 600 "$wine64" "$@") >"$out" 2>"$err" || status=$?
  tr -d '\r' <"$out"
  tr -d '\r' <"$err" >&2
  rm -f "$out" "$err"
  [ "$status" -eq 0 ] || fail "wine64 $* exited with status $status (124: timed out)"
}

echo "-- Windows host linked through the import library"
run_windows ostrel_linked_host.exe

echo "-- every stage, one by one, on both builds"
build/tests/windows/stage_probe "$cases" >"$cases/probe.linux.txt"
run_windows stage_probe.exe . >"$cases/probe.win64.txt"
diff -u "$cases/probe.linux.txt" "$cases/probe.win64.txt" >&2 ||
  fail "the stages of the 64-bit Windows build differ from the Linux ones (diff above)"
echo "   $(grep -c '^frame' "$cases/probe.win64.txt") frames and all 2^24 colours: identical digests"

echo "-- the detector interface on every frame, under 64-bit Wine"
run_windows detector_host.exe ostrel.dll . detector.win64.txt
build/tests/windows/windows_cases compare-detector "$cases" detector.win64.txt
