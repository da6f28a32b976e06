// Portable row kernels: the arithmetic of each stage on one-byte planes.
#include <bit>
#include <cstdlib>

#include "filters/filter_rows.h"
#include "filters/filter_rules.h"
#include "filters/row_blocks.h"

namespace ostrel {

namespace {

// Needs its top bit set: the scalar pack accepts any nonzero byte, but the SSE2 pack collects only
// bit 7 of each byte.
constexpr std::uint8_t set = 255;

std::uint8_t largestOf(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }

// The larger magnitude of the pair across the edge at column x.
std::uint8_t pairMagnitude(const std::uint8_t *const m[3], EdgePair pair, int x) {
  switch (pair) {
    case EdgePair::horizontal:
      return largestOf(m[1][x - 1], m[1][x + 1]);
    case EdgePair::rising:
      return largestOf(m[0][x + 1], m[2][x - 1]);
    case EdgePair::vertical:
      return largestOf(m[0][x], m[2][x]);
    case EdgePair::falling:
      return largestOf(m[0][x - 1], m[2][x + 1]);
  }
  // Reached only for a code outside the four pairs; a magnitude of 0 then suppresses nothing.
  return 0;
}

}  // namespace

// Recomputes the pixels the vector pass left open, overwriting their provisional bytes in out.
// Each noted block must have at least one lane set, since the body runs before the test. Lanes
// 0b1010 at x = 16 settle columns 17 and 19.
void OpenGreyLanes::settle(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out) {
  for (int i = 0; i < count_; ++i) {
    const int x = blocks_[i].x;
    std::uint32_t lanes = blocks_[i].lanes;
    do {
      const int at = x + std::countr_zero(lanes);
      // Clears the lowest set bit, so the next round finds the next open lane.
      lanes &= lanes - 1;
      out[at] = grayAt(pixels, layout, at);
    } while (lanes != 0);
  }
  // Empties the list for reuse: grayRow settles whenever it is full and once more after the last
  // block.
  count_ = 0;
}

void ScalarRows::gray(const std::uint8_t *rgb, std::uint8_t *out, int width) {
  for (int x = 0; x < width; ++x) out[x] = grayOf(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
}

void ScalarRows::gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out,
                      int width) {
  for (int x = 0; x < width; ++x) out[x] = grayAt(pixels, layout, x);
}

void ScalarRows::smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &,
                        int width) {
  // The 5x5 window needs two columns on each side, so the outer two stay unwritten and a width
  // below 5 writes nothing.
  for (int x = 2; x <= width - 3; ++x) {
    int sum = 0;
    for (int dy = 0; dy < 5; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) sum += gaussianKernel[dy][dx + 2] * g[dy][x + dx];
    }
    // Truncates; the largest sum, 255 * 273 = 69615, gives exactly 255.
    out[x] = static_cast<std::uint8_t>(sum / gaussianKernelSum);
  }
}

void ScalarRows::gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude,
                          std::uint8_t *pair, const RowTemps &t, int width) {
  for (int x = 1; x <= width - 2; ++x) sobelSumsAt(s, t, x);
  gradientFromSums(magnitude, pair, t, width);
}

void ScalarRows::smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                               const std::uint8_t *const above[2], const RowTemps &t, int width) {
  smooth(g, out, t, width);
  const std::uint8_t *s[3] = {above[0], above[1], out};
  // The new row in out is smoothed only from column 2 to width - 3, so its sums stop there too.
  for (int x = 2; x <= width - 3; ++x) sobelSumsAt(s, t, x);
}

void ScalarRows::gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                                  int width) {
  for (int x = 2; x <= width - 3; ++x) {
    const int gx = t.sobelX[x + 1] - t.sobelX[x - 1];
    const int gy = t.sobelY[x - 1] + 2 * t.sobelY[x] + t.sobelY[x + 1];
    const int m = std::abs(gx) + std::abs(gy);
    // Each of |gx| and |gy| can reach 1020, so the total must be clamped before it is narrowed:
    // 300 is stored as 255.
    magnitude[x] = static_cast<std::uint8_t>(m > 255 ? 255 : m);
    // Weaker pixels keep whatever code pair held before; edge gives them 0 whatever it says.
    if (m >= weakEdgeMagnitude) pair[x] = static_cast<std::uint8_t>(acrossEdgeExact(gx, gy));
  }
}

bool ScalarRows::edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                      const std::uint8_t *const s[3], std::uint8_t *out, int width) {
  clearEnds(out, width);
  bool any = false;
  // Magnitudes exist from column 2 to width - 3, and the comparison reads one column to either
  // side.
  for (int x = 3; x <= width - 4; ++x) {
    const int magnitude = m[1][x];
    std::uint8_t v = 0;
    // Strictly less, so ties survive: two neighbours of 90, or two clamped to 255, do not suppress
    // each other.
    if (magnitude < pairMagnitude(m, static_cast<EdgePair>(pair[x]), x)) {
      v = 0;
    } else if (magnitude >= strongEdgeMagnitude) {
      v = set;
    } else if (magnitude >= weakEdgeMagnitude &&
               hasBrightNeighbour([&](int dx, int dy) { return s[dy + 1][x + dx]; })) {
      v = set;
    }
    out[x] = v;
    any = any || v != 0;
  }
  return any;
}

void ScalarRows::pack(const std::uint8_t *plane, BitWord *bits, int width) {
  for (int w = 0; w < bitWords(width); ++w) {
    BitWord word = 0;
    // Stops the last word at the row's end: at width 70 the second word takes columns 64 to 69 and
    // its upper bits stay 0.
    const int end = (w + 1) * bitsPerWord < width ? (w + 1) * bitsPerWord : width;
    for (int x = w * bitsPerWord; x < end; ++x) {
      if (plane[x] != 0) word |= BitWord{1} << (x - w * bitsPerWord);
    }
    bits[w] = word;
  }
}

}  // namespace ostrel
