// The WebAssembly SIMD row kernels against the portable ones, under Node
// (the native kernel tests cannot run them): grey of every colour in every
// colour layout, with random bytes in the unread places, and every kernel on
// random rows of every width up to a few vectors, so that every tail path
// runs. Prints the first difference and fails, or says what it checked.
//
//   node ostrel_wasm_rows_check.js
#include <cstdio>
#include <optional>
#include <vector>

#include "filters/filter_rows.h"
#include "filters/filter_rules.h"
#include "render.h"
#include "support/row_kernel_check.h"

#if OSTREL_HAVE_WASM_SIMD

namespace ostrel::web {
namespace {

int failures = 0;

bool same(int expected, int got, const char *what, int width, int x) {
  if (expected == got) return true;
  if (failures++ == 0)
    std::printf("FAILED: %s width %d column %d: portable %d, WebAssembly %d\n", what, width, x,
                expected, got);
  return false;
}

const ColourLayout layouts[] = {rgbLayout, bgrLayout, rgbaLayout, bgraLayout};

// All 2^24 colours in each layout, one red value per row of 65536 pixels.
void checkGreyOfEveryColour(render::Random &random) {
  for (const ColourLayout &layout : layouts) {
    const auto n = static_cast<std::size_t>(layout.bytes);
    std::vector<std::uint8_t> pixels(65536 * n), out(65536);
    for (int r = 0; r < 256 && failures == 0; ++r) {
      for (std::size_t i = 0; i < 65536; ++i) {
        std::uint8_t *p = &pixels[n * i];
        for (std::size_t c = 0; c < n; ++c) p[c] = static_cast<std::uint8_t>(random.next());
        p[layout.red] = static_cast<std::uint8_t>(r);
        p[layout.green] = static_cast<std::uint8_t>(i >> 8);
        p[layout.blue] = static_cast<std::uint8_t>(i);
      }
      if (layout == rgbLayout) {
        WasmRows::gray(pixels.data(), out.data(), 65536);
      } else {
        WasmRows::gray(pixels.data(), layout, out.data(), 65536);
      }
      for (std::size_t i = 0; i < 65536; ++i) {
        const int expected = grayOf(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(i >> 8),
                                    static_cast<std::uint8_t>(i));
        if (!same(expected, out[i], "grey of every colour", layout.bytes, static_cast<int>(i)))
          break;
      }
    }
  }
}

// Rows of every width, with grey pixels (all three bytes equal) among them,
// since those take their own correction.
void checkGreyRows(render::Random &random) {
  for (const ColourLayout &layout : layouts) {
    const auto n = static_cast<std::size_t>(layout.bytes);
    for (int width = 1; width <= 150; ++width) {
      std::vector<std::uint8_t> row(n * static_cast<std::size_t>(width));
      for (auto &b : row)
        b = static_cast<std::uint8_t>(random.next() % 3 == 0 ? 128 : random.next());
      for (int x = 0; x < width; x += 3) {
        const auto level = static_cast<std::uint8_t>(random.next());
        std::uint8_t *p = &row[n * static_cast<std::size_t>(x)];
        p[layout.red] = p[layout.green] = p[layout.blue] = level;
      }
      std::vector<std::uint8_t> portable(static_cast<std::size_t>(width) + 1, 7), fast = portable;
      ScalarRows::gray(row.data(), layout, portable.data(), width);
      WasmRows::gray(row.data(), layout, fast.data(), width);
      for (int x = 0; x <= width; ++x) {
        if (!same(portable[static_cast<std::size_t>(x)], fast[static_cast<std::size_t>(x)],
                  "grey row", width, x))
          return;
      }
    }
  }
}

// Every kernel on random rows of every width, as the native tests compare
// the x86 sets (support/row_kernel_check.h).
void checkKernels() {
  const std::optional<test::KernelDifference> d = test::firstKernelDifference<WasmRows>();
  if (!d) return;
  if (failures++ == 0)
    std::printf("FAILED: %s width %d column %d: portable %llu, WebAssembly %llu\n", d->what.c_str(),
                d->width, d->column, d->portable, d->fast);
}

}  // namespace
}  // namespace ostrel::web

int main() {
  ostrel::render::Random random(17);
  ostrel::web::checkGreyOfEveryColour(random);
  ostrel::web::checkGreyRows(random);
  ostrel::web::checkKernels();
  if (ostrel::web::failures != 0) return 1;
  std::printf(
      "WebAssembly rows equal the portable ones: grey of all 2^24 colours in 4 layouts, grey "
      "rows of widths 1..150, smoothing, gradient, edge and packing at widths 7..150\n");
  return 0;
}

#else

int main() {
  std::printf("FAILED: this build has no WebAssembly SIMD rows to check\n");
  return 1;
}

#endif
