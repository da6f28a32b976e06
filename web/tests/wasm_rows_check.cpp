// The WebAssembly SIMD row kernels against the portable ones, under Node
// (the native kernel tests cannot run them): grey of every colour in every
// colour layout, with random bytes in the unread places, and every kernel on
// random rows of every width up to a few vectors, so that every tail path
// runs. Prints the first difference and fails, or says what it checked.
//
//   node ostrel_wasm_rows_check.js
#include <cstdio>
#include <type_traits>
#include <vector>

#include "filters/filter_rows.h"
#include "filters/filter_rules.h"
#include "render.h"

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

// Random rows whose values come from a few chosen ranges, so that sums reach
// their largest values and comparisons meet equal neighbours.
std::vector<std::uint8_t> randomRow(render::Random &random, int width, int mode) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  for (auto &v : row) {
    const auto r = static_cast<unsigned>(random.next());
    switch (mode) {
      case 0:
        v = static_cast<std::uint8_t>(r);
        break;
      case 1:
        v = static_cast<std::uint8_t>(250 + r % 6);
        break;
      case 2:
        v = (r & 1) ? 255 : 0;
        break;
      default:
        v = static_cast<std::uint8_t>(110 + r % 20);
        break;
    }
  }
  return row;
}

struct Temps {
  std::vector<std::uint16_t> a, b, c;
  std::vector<std::int16_t> d, e;
  explicit Temps(int width)
      : a(static_cast<std::size_t>(width)), b(a.size()), c(a.size()), d(a.size()), e(a.size()) {}
  RowTemps get() { return {a.data(), b.data(), c.data(), d.data(), e.data()}; }
};

// Outputs start from different fills, so that a column one set leaves
// unwritten shows up; a pair code matters only where the magnitude allows
// an edge.
template <class Kernel>
void compare(const char *what, int width, Kernel kernel) {
  const auto n = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> a(n, 1), b(n, 2), a2(n, 3), b2(n, 4);
  Temps ta(width), tb(width);
  kernel(ScalarRows{}, a.data(), a2.data(), ta);
  kernel(WasmRows{}, b.data(), b2.data(), tb);
  for (std::size_t x = 0; x < n; ++x) {
    if ((a[x] != 1 || b[x] != 2) && !same(a[x], b[x], what, width, static_cast<int>(x))) return;
    if ((a2[x] != 3 || b2[x] != 4) && a[x] >= weakEdgeMagnitude &&
        !same(a2[x], b2[x], what, width, static_cast<int>(x)))
      return;
  }
}

void checkKernels(render::Random &random) {
  for (int width = 7; width <= 150; ++width) {
    for (int seed = 0; seed < 8; ++seed) {
      std::vector<std::uint8_t> rows[5];
      for (auto &row : rows) row = randomRow(random, width, seed % 4);
      std::vector<std::uint8_t> pairCodes = randomRow(random, width, 0);
      for (auto &code : pairCodes) code %= 4;
      const std::uint8_t *g[5] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(),
                                  rows[4].data()};
      const std::uint8_t *three[3] = {g[0], g[1], g[2]};
      const std::uint8_t *bright[3] = {g[2], g[3], g[4]};
      const std::uint8_t *above[2] = {g[0], g[1]};
      compare("smooth", width, [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smooth(g, out, t.get(), width);
      });
      compare("gradient", width, [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
        decltype(rows)::gradient(three, out, pair, t.get(), width);
      });
      compare("smoothAndSums", width, [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &t) {
        decltype(rows)::smoothAndSums(g, out, above, t.get(), width);
      });
      // The gradient from the sums that smoothAndSums left (the two outer
      // columns filled one by one) against the portable gradient of the rows.
      compare("gradientFromSums", width,
              [&](auto rows, std::uint8_t *out, std::uint8_t *pair, Temps &t) {
                std::vector<std::uint8_t> below(g[4], g[4] + width);
                decltype(rows)::smoothAndSums(g, below.data(), above, t.get(), width);
                const std::uint8_t *s[3] = {above[0], above[1], below.data()};
                sobelSumsAt(s, t.get(), 1);
                sobelSumsAt(s, t.get(), width - 2);
                if constexpr (std::is_same_v<decltype(rows), ScalarRows>) {
                  ScalarRows::gradient(s, out, pair, t.get(), width);
                } else {
                  decltype(rows)::gradientFromSums(out, pair, t.get(), width);
                }
              });
      bool said[2] = {};
      int call = 0;
      compare("edge", width, [&](auto rows, std::uint8_t *out, std::uint8_t *, Temps &) {
        said[call++] = decltype(rows)::edge(three, pairCodes.data(), bright, out, width);
      });
      same(said[0], said[1], "edge (whether the row has an edge)", width, 0);
      std::vector<std::uint8_t> plane(static_cast<std::size_t>(bitWords(width) * bitsPerWord), 255);
      for (int x = 0; x < width; ++x) plane[static_cast<std::size_t>(x)] = g[3][x] & 0x80 ? 255 : 0;
      std::vector<BitWord> portableBits(static_cast<std::size_t>(bitWords(width)), 1);
      std::vector<BitWord> fastBits(portableBits.size(), 2);
      ScalarRows::pack(plane.data(), portableBits.data(), width);
      WasmRows::pack(plane.data(), fastBits.data(), width);
      for (std::size_t w = 0; w < portableBits.size(); ++w) {
        same(portableBits[w] == fastBits[w], 1, "pack", width, static_cast<int>(w));
      }
      if (failures != 0) return;
    }
  }
}

}  // namespace
}  // namespace ostrel::web

int main() {
  ostrel::render::Random random(17);
  ostrel::web::checkGreyOfEveryColour(random);
  ostrel::web::checkGreyRows(random);
  ostrel::web::checkKernels(random);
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
