#!/usr/bin/env bash
# The browser build: the WebAssembly module built with Emscripten into
# build-wasm, its answers on rendered markers, noise and stress frames
# compared byte for byte with the native library's (through the C driver
# under Node and through the npm package's JavaScript), the package's own
# rules under Node (web/tests/package_test.mjs), the packed npm
# package installed into a fresh project and used there, and the demo page
# in headless Chromium: following a fake camera's moving marker, and the
# page's rules (one loop, Stop, still pictures, junk files, a picked video's
# pause and seek, no camera, sizes, colours, no missing file), with
# screenshots of a desktop and a phone's width in build-wasm/web/check/screenshots.
#
# Without Emscripten, Node, npm or Chromium the check says SKIPPED and
# passes; under CI (CI=true), which installs them through
# .ci/packages.d/web.txt, their absence fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

check_name=web
source scripts/checks.d/lib/check.sh
check_skip_note="so the WebAssembly build and the browser page were not tested"

command -v emcc >/dev/null && command -v emcmake >/dev/null ||
  check_skip "Emscripten (package emscripten) is not installed"
command -v node >/dev/null || check_skip "Node (package nodejs) is not installed"
command -v npm >/dev/null || check_skip "npm is not installed"
command -v tsc >/dev/null || check_skip "TypeScript (package node-typescript) is not installed"
[ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ] ||
  check_skip "Chromium and its driver (packages chromium, chromium-driver) are not installed"
/usr/bin/python3 -c "import selenium" 2>/dev/null ||
  check_skip "Selenium for Python (package python3-selenium) is not installed"

echo "-- native side: the answers driver, the fake camera's video and the marker"
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target ostrel_answers ostrel_camera_video ostrel_board_picture \
  ostrel-marker

echo "-- WebAssembly build (build-wasm): the module, its package and the driver"
configure_log=$(mktemp)
emcmake cmake -S . -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >"$configure_log" 2>&1 || {
  cat "$configure_log" >&2
  rm -f "$configure_log"
  check_fail "the WebAssembly build could not be configured (log above)"
}
rm -f "$configure_log"
# The whole build at once, in parallel: every target must hold at any -j.
cmake --build build-wasm -j "$jobs"
[ -f build-wasm/web/npm/demo/ostrel-marker.svg ] || check_fail "the build staged no printable marker for the demo"
[ -f build-wasm/web/npm/demo/ostrel-board.json ] || check_fail "the build staged no printable board for the demo"
package=$root/build-wasm/web/npm
out=$root/build-wasm/web/check
rm -rf "$out"
mkdir -p "$out/frames"

echo "-- the WebAssembly SIMD row kernels against the portable ones"
if grep -q '^OSTREL_WASM_SIMD:BOOL=ON' build-wasm/CMakeCache.txt &&
  ! grep -q '^OSTREL_WASM_ROWS:BOOL=OFF' build-wasm/CMakeCache.txt; then
  node build-wasm/web/ostrel_wasm_rows_check.js | sed 's/^/   /' ||
    check_fail "the WebAssembly SIMD row kernels differ from the portable ones (first difference above)"
else
  echo "   (build-wasm has OSTREL_WASM_SIMD or OSTREL_WASM_ROWS off: no WebAssembly rows to check)"
fi

echo "-- the same frames through both builds"
build/web/ostrel_answers frames "$out/frames"
build/web/ostrel_answers answer "$out/frames" >"$out/native.txt"
node build-wasm/web/ostrel_answers.js answer "$out/frames" >"$out/wasm.txt"
cmp -s "$out/native.txt" "$out/wasm.txt" || {
  diff "$out/native.txt" "$out/wasm.txt" | head -20 >&2
  check_fail "the WebAssembly driver's answers differ from the native ones (first lines above)"
}
frames=$(grep -c '^frame' "$out/native.txt")
echo "   $frames frames, $(wc -l <"$out/native.txt") answer lines: identical"
[ "$(grep -c '^findPattern 1' "$out/native.txt")" -gt 0 ] || check_fail "no frame had a marker found"
[ "$(grep -c '^  board distorted 1' "$out/native.txt")" -gt 0 ] || check_fail "no frame had a board's pose"
grep -q '^calibrate views 1 ' "$out/native.txt" || check_fail "the board's views did not calibrate"

# The package's lines for the calls it makes, beside the native lines for
# the same calls (its findPattern goes through ostrel_find_pattern, so the
# three functions' own lines are left out, and so is the calibration, which
# the package does not offer).
node web/tests/js_answers.mjs "$package" "$out/frames" >"$out/package.txt"
grep -v -e '^findPattern' -e '^calibrate' -e '^  view ' "$out/native.txt" >"$out/native-package.txt"
cmp -s "$out/native-package.txt" "$out/package.txt" || {
  diff "$out/native-package.txt" "$out/package.txt" | head -20 >&2
  check_fail "the npm package's answers differ from the native ones (first lines above)"
}
echo "   the package's JavaScript: $(wc -l <"$out/package.txt") lines, identical"

echo "-- the package's own rules under Node: errors, option defaults and ranges, fy, maxMarkers"
node web/tests/package_test.mjs "$package" "$out/frames" >"$out/package-test.txt" 2>&1 || {
  grep -B2 -A25 '^not ok' "$out/package-test.txt" | head -80 >&2
  check_fail "the package's tests failed (above; all of it in $out/package-test.txt)"
}
echo "   $(grep -c '^ok' "$out/package-test.txt") tests pass (web/tests/package_test.mjs)"

echo "-- npm pack, installed into a fresh project and used there"
(cd "$package" && npm pack --silent --pack-destination "$out" >/dev/null)
tarball=$(ls "$out"/ostrel-*.tgz)
project=$(mktemp -d /tmp/ostrel-npm-project.XXXXXX)
trap 'rm -rf "$project"' EXIT
(cd "$project" && npm init -y >/dev/null &&
  npm install --silent --offline --no-audit --no-fund "$tarball" >/dev/null)
cp web/tests/js_answers.mjs web/tests/ppm.mjs "$project/"
(cd "$project" && node js_answers.mjs ostrel "$out/frames") >"$out/installed.txt"
cmp -s "$out/package.txt" "$out/installed.txt" ||
  check_fail "the installed package answers otherwise than the staged one"
cp web/tests/typed_use.mts "$project/"
(cd "$project" && tsc --noEmit --strict --target es2020 --module nodenext --moduleResolution nodenext \
  typed_use.mts) >"$out/tsc.txt" 2>&1 || {
  cat "$out/tsc.txt" >&2
  check_fail "a TypeScript consumer of the packed package does not type-check (errors above)"
}
for file in src/index.js src/index.d.ts dist/ostrel.mjs dist/ostrel.wasm bin/serve.js demo/index.html \
  demo/favicon.svg README.md LICENSE; do
  [ -f "$project/node_modules/ostrel/$file" ] || check_fail "the packed package lacks $file"
done
cmp -s LICENSE "$project/node_modules/ostrel/LICENSE" || check_fail "the packed package's LICENSE is not the project's"
echo "   $(basename "$tarball"): installs, type-checks and answers as the native library"

echo "-- the demo page in headless Chromium, with a fake camera"
webm=()
if build/web/ostrel_camera_video "$out/camera.y4m" "$out/camera-truth.txt" 60 "$out/camera.webm" \
  2>"$out/camera-video.txt"; then
  webm=(--webm "$out/camera.webm")
else
  # Without FFmpeg's libraries there is no WebM for the page's player.
  cat "$out/camera-video.txt" >&2
  [ "${CI:-}" != "true" ] || check_fail "no WebM video for the page's player (above)"
  build/web/ostrel_camera_video "$out/camera.y4m" "$out/camera-truth.txt" 60
fi
build/tools/marker/ostrel-marker "$out/marker.png"
build/tools/marker/ostrel-marker --size 1600 "$out/marker-large.png"
build/tools/marker/ostrel-marker --board 4x3 --size 40 --gap 10 "$out/board.svg"
build/web/ostrel_board_picture "$out/board.json" "$out/board-view.png" "$out/board-truth.txt"
/usr/bin/python3 web/tests/browser_test.py --package "$package" --video "$out/camera.y4m" \
  --truth "$out/camera-truth.txt" --screenshots "$out/screenshots" --picture "$out/marker.png" \
  --large-picture "$out/marker-large.png" --board "$out/board.json" --board-picture "$out/board-view.png" \
  --board-truth "$out/board-truth.txt" "${webm[@]}" || check_fail "the demo page's checks failed (above)"
rm -f "$out/camera.y4m"
