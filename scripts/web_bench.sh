#!/usr/bin/env bash
# Milliseconds per frame of the browser build beside the native one, on the
# same 640x480 and 1280x720 frames (realistic markers on texture, with noise
# and blur): the native library, the WebAssembly library called from C under
# Node (with its WebAssembly SIMD rows, as shipped; with the SSE2 rows on
# Emscripten's SSE2 headers, build-wasm-sse2; and with the portable rows,
# build-wasm-portable), and the npm package (RGBA frames handed over from
# JavaScript) under Node and in headless Chromium. Natively also without the
# AVX2 rows (build-sse2), the 16-byte vectors that WebAssembly has. Each is
# run `rounds` times in turn (default 3), and the lowest median of the rounds
# is kept, since the machine's load only ever adds time.
#
#   bash scripts/web_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
jobs=4

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target ostrel_frame_timer ostrel-marker >/dev/null
cmake -S . -B build-sse2 -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_AVX2=OFF >/dev/null
cmake --build build-sse2 -j "$jobs" --target ostrel_frame_timer >/dev/null
emcmake cmake -S . -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build build-wasm -j "$jobs" --target ostrel_package ostrel_frame_timer >/dev/null
emcmake cmake -S . -B build-wasm-sse2 -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_WASM_ROWS=OFF \
  >/dev/null 2>&1
cmake --build build-wasm-sse2 -j "$jobs" --target ostrel_frame_timer >/dev/null
emcmake cmake -S . -B build-wasm-portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_WASM_SIMD=OFF \
  >/dev/null 2>&1
cmake --build build-wasm-portable -j "$jobs" --target ostrel_frame_timer >/dev/null
package=$(pwd)/build-wasm/web/npm
frames=$package/bench-frames
mkdir -p "$frames"
build/web/ostrel_frame_timer frames "$frames"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  build/web/ostrel_frame_timer time "$frames" | sed 's/^/native /' >>"$results"
  build-sse2/web/ostrel_frame_timer time "$frames" | sed 's/^/native-sse2 /' >>"$results"
  node build-wasm/web/ostrel_frame_timer.js time "$frames" | sed 's/^/wasm-node /' >>"$results"
  node build-wasm-sse2/web/ostrel_frame_timer.js time "$frames" | sed 's/^/wasm-node-sse2 /' >>"$results"
  node build-wasm-portable/web/ostrel_frame_timer.js time "$frames" 5 |
    sed 's/^/wasm-node-portable /' >>"$results"
  node web/bench/node_bench.mjs "$package" "$frames" | sed 's/^/package-node /' >>"$results"
  /usr/bin/python3 web/bench/browser_bench.py "$package" | sed 's/^/package-chromium /' >>"$results"
done

# build, call, size -> lowest median; then each beside the native figure of
# the same call (the package's find_pattern_rgba and detect_rgba).
awk '{ key = $1 " " $3 " " $4; if (!(key in best) || $5 < best[key]) best[key] = $5 }
     END {
       for (key in best) {
         split(key, k, " ")
         native = best["native " k[2] " " k[3]]
         ratio = native > 0 ? sprintf("%.2f", best[key] / native) : "-"
         printf "%-18s %-18s %-9s %9.3f %8s\n", k[1], k[2], k[3], best[key], ratio
       }
     }' "$results" | sort -k2,2 -k3,3 -k1,1 |
  (printf "%-18s %-18s %-9s %9s %8s\n" build call frame ms/frame "x native"; cat)
