// Row kernels of the fused filter chain. Each works on compact planes of one
// byte per pixel (a row of `width` bytes) instead of the 3-byte working
// buffers, and produces, for the columns it names, exactly the value that
// the straightforward stage writes into byte 0 of the same pixel.
//
// Two sets with the same functions: ScalarRows, portable C++, and Sse2Rows,
// which uses SSE2 where the compiler has it and falls back to ScalarRows for
// rows too short for a vector. Both share the constants below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/image_view.h"
#include "core/row_kernels.h"
#include "core/simd.h"
#include "filters/closing_bits.h"
#include "filters/filter_rules.h"

namespace ostrel {

// Grey conversion in integers: 100 * grey is 30 r + 59 g + 11 b exactly, so
// the truncated double-precision sum equals (30 r + 59 g + 11 b) / 100 except
// when that sum is a non-zero multiple of 100; there the double sum may fall
// a hair short of the integer, and only the double computation decides.
constexpr int grayHundredthsRed = 30;
constexpr int grayHundredthsGreen = 59;
constexpr int grayHundredthsBlue = 11;

// The grey levels v for which the double-precision sum of (v, v, v) falls
// short of v, so that grey is v - 1 (13 of them), padded with repeats.
using ShortGreys = std::array<std::uint8_t, 16>;

constexpr ShortGreys findShortGreys() {
  ShortGreys found{};
  std::size_t n = 0;
  for (int v = 1; v < 256; ++v) {
    const auto level = static_cast<std::uint8_t>(v);
    if (grayOf(level, level, level) != level && n < found.size()) found[n++] = level;
  }
  for (std::size_t i = n; i < found.size(); ++i) found[i] = found[0];
  return found;
}

inline constexpr ShortGreys shortGreyLevels = findShortGreys();

// The colour layouts the grey kernels read in place: bytes per pixel and the
// byte of each colour. Alpha, where there is one, is never read.
struct ColourLayout {
  int bytes;
  int red, green, blue;
};
inline constexpr ColourLayout rgbLayout{3, 0, 1, 2};
inline constexpr ColourLayout bgrLayout{3, 2, 1, 0};
inline constexpr ColourLayout rgbaLayout{4, 0, 1, 2};
inline constexpr ColourLayout bgraLayout{4, 2, 1, 0};

constexpr bool operator==(const ColourLayout &a, const ColourLayout &b) {
  return a.bytes == b.bytes && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The grey kernels' view of a colour pixel format (packed RGB for any other).
constexpr ColourLayout colourLayoutOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::bgr8:
      return bgrLayout;
    case PixelFormat::rgba8:
      return rgbaLayout;
    case PixelFormat::bgra8:
      return bgraLayout;
    default:
      return rgbLayout;
  }
}

// Grey of pixel x of a row in `layout`.
inline std::uint8_t grayAt(const std::uint8_t *pixels, ColourLayout layout, int x) {
  const std::uint8_t *p = pixels + static_cast<std::ptrdiff_t>(x) * layout.bytes;
  return grayOf(p[layout.red], p[layout.green], p[layout.blue]);
}

// The pixels of a row that a vector grey kernel leaves open (about one in a
// hundred colours: not grey, with a sum that is a multiple of 100). Blocks
// note their open lanes without branching on them, and the double
// computation settles the noted ones a batch at a time, after the vector
// stores of those blocks.
class OpenGreyLanes {
 public:
  bool full() const { return count_ == capacity; }
  // Lane i of `lanes` stands for pixel x + i; call only when not full().
  void note(int x, std::uint32_t lanes) {
    blocks_[count_] = {x, lanes};
    count_ += lanes != 0 ? 1 : 0;
  }
  // Writes the grey of every noted pixel of the row into out.
  void settle(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out);

 private:
  static constexpr int capacity = 64;
  struct Block {
    int x;
    std::uint32_t lanes;
  };
  Block blocks_[capacity];
  int count_ = 0;
};

// The smoothing kernel is the outer product of these taps, less 2 at the
// four direct neighbours and 8 at the centre (see gaussianKernel).
constexpr int gaussianTaps[5] = {1, 4, 7, 4, 1};

constexpr bool kernelIsTapsLessCross() {
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      const bool centre = i == 2 && j == 2;
      const bool direct = (i == 2 && (j == 1 || j == 3)) || (j == 2 && (i == 1 || i == 3));
      const int expected = gaussianTaps[i] * gaussianTaps[j] - (centre ? 8 : 0) - (direct ? 2 : 0);
      if (gaussianKernel[i][j] != expected) return false;
    }
  }
  return true;
}
static_assert(kernelIsTapsLessCross());

// The vector smoothing divides a sum s of up to 255 * 273 = 69615, one bit
// more than 16, by 273 from its rounded-up half h = (s + 1) / 2, the largest
// half that 16-bit lanes keep: (h * 480) >> 16 is s / 273 or one less, so one
// comparison of the remainder with 273 settles it.
constexpr int largestSmoothingSum = 255 * gaussianKernelSum;
constexpr int halfSumMultiplier = 480;

constexpr bool halfSumQuotientIsAtMostOneLow() {
  for (int s = 0; s <= largestSmoothingSum; ++s) {
    const int estimate = ((s + 1) / 2 * halfSumMultiplier) >> 16;
    const int exact = s / gaussianKernelSum;
    if (estimate != exact && estimate != exact - 1) return false;
  }
  return true;
}
static_assert(halfSumQuotientIsAtMostOneLow());

// The edge direction in integers. Among gradients with |gx|, |gy| <= 1020
// (the largest a 3 x 3 Sobel of bytes gives), the direction angle is below
// 22.5 degrees (or at least 157.5) exactly when |gy| * 1393 <= |gx| * 577,
// and between 67.5 and 112.5 degrees exactly when |gy| * 548 > |gx| * 1323.
// 577/1393 and 1323/548 lie strictly between the two nearest ratios of such
// gradients on either side of each boundary, so no gradient falls on them.
constexpr int flatGradientX = 577;
constexpr int flatGradientY = 1393;
constexpr int steepGradientX = 1323;
constexpr int steepGradientY = 548;
constexpr int largestGradientComponent = 1020;

// acrossEdge(gx, gy) in integer arithmetic, for |gx|, |gy| <= 1020.
inline EdgePair acrossEdgeExact(int gx, int gy) {
  const int ax = gx < 0 ? -gx : gx;
  const int ay = gy < 0 ? -gy : gy;
  if (ay * flatGradientY <= ax * flatGradientX) return EdgePair::horizontal;
  if (ay * steepGradientY > ax * steepGradientX) return EdgePair::vertical;
  return (gx < 0) == (gy < 0) ? EdgePair::rising : EdgePair::falling;
}

// Temporary rows a kernel needs besides its inputs and outputs; each holds at
// least `width` elements.
struct RowTemps {
  std::uint16_t *columnSum;  // smoothing: vertical tap sums
  std::uint16_t *sideSum;    // smoothing: tap sums of the columns beside the centre
  std::uint16_t *centreSum;  // smoothing: tap sums of the centre column
  std::int16_t *sobelX;      // gradient: vertical 1-2-1 sums
  std::int16_t *sobelY;      // gradient: upper minus lower row
};

// The gradient's vertical sums at column x of three smoothed rows: the 1-2-1
// sum down the column, and the upper minus the lower row.
inline void sobelSumsAt(const std::uint8_t *const s[3], const RowTemps &t, int x) {
  t.sobelX[x] = static_cast<std::int16_t>(s[0][x] + 2 * s[1][x] + s[2][x]);
  t.sobelY[x] = static_cast<std::int16_t>(s[0][x] - s[2][x]);
}

// The kernels, as static functions so that the chain can be instantiated for
// each set. Ranges are inclusive; rows are indexed by column.
struct ScalarRows {
  // out[x] = grey of rgb pixel x, for 0 <= x < width.
  static void gray(const std::uint8_t *rgb, std::uint8_t *out, int width);
  // The same for a row in any colour layout.
  static void gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width);
  // out[x] = the smoothed value at x of the middle one of five grey rows (g[0]
  // is two rows up), for 2 <= x <= width - 3; width >= 5.
  static void smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &t,
                     int width);
  // magnitude[x] and pair[x] (an EdgePair) at x of the middle one of three
  // smoothed rows, for 2 <= x <= width - 3; width >= 5. pair[x] is written
  // where magnitude[x] >= weakEdgeMagnitude at least: below that no pixel is
  // an edge whichever pair it is compared with, so edge() ignores it there.
  static void gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude, std::uint8_t *pair,
                       const RowTemps &t, int width);
  // The two steps of gradient, so that the first can run beside the
  // smoothing of the row below: smoothAndSums is smooth, and also fills
  // t.sobelX and t.sobelY for 2 <= x <= width - 3 with the vertical sums of
  // the row above the smoothed one (above[0] two rows up, above[1] one row
  // up, the smoothed row below); gradientFromSums is gradient from sums filled
  // for 1 <= x <= width - 2 (sobelSumsAt fills single columns).
  static void smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                            const std::uint8_t *const above[2], const RowTemps &t, int width);
  static void gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                               int width);
  // out[x] = edge value (0 or 255) of the middle row, for 3 <= x <= width - 4,
  // and 0 in the three columns at each end; m are magnitude rows, s smoothed
  // rows; width >= 7. Returns whether any pixel of the row is an edge.
  static bool edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                   const std::uint8_t *const s[3], std::uint8_t *out, int width);
  // bits = the set pixels of a row of 0 and 255 bytes, 0 past `width`. Reads
  // the plane up to bitWords(width) * bitsPerWord bytes.
  static void pack(const std::uint8_t *plane, BitWord *bits, int width);
};

#if OSTREL_HAVE_SSE2
// The same kernels with SSE2.
struct Sse2Rows {
  static void gray(const std::uint8_t *rgb, std::uint8_t *out, int width);
  static void gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width);
  static void smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &t,
                     int width);
  static void gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude, std::uint8_t *pair,
                       const RowTemps &t, int width);
  static void smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                            const std::uint8_t *const above[2], const RowTemps &t, int width);
  static void gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                               int width);
  static bool edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                   const std::uint8_t *const s[3], std::uint8_t *out, int width);
  static void pack(const std::uint8_t *plane, BitWord *bits, int width);
};
#endif

#if OSTREL_HAVE_WASM_SIMD
// The same kernels for WebAssembly SIMD: grey and smoothing written for it,
// the others those of Sse2Rows on Emscripten's SSE2 headers.
struct WasmRows {
  static void gray(const std::uint8_t *rgb, std::uint8_t *out, int width);
  static void gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width);
  static void smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &t,
                     int width);
  static void gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude, std::uint8_t *pair,
                       const RowTemps &t, int width);
  static void smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                            const std::uint8_t *const above[2], const RowTemps &t, int width);
  static void gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                               int width) {
    Sse2Rows::gradientFromSums(magnitude, pair, t, width);
  }
  static bool edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                   const std::uint8_t *const s[3], std::uint8_t *out, int width) {
    return Sse2Rows::edge(m, pair, s, out, width);
  }
  static void pack(const std::uint8_t *plane, BitWord *bits, int width) {
    Sse2Rows::pack(plane, bits, width);
  }
};
#endif

#if OSTREL_HAVE_AVX2_DISPATCH
// The same kernels with AVX2; call them only when hasAvx2().
struct Avx2Rows {
  static void gray(const std::uint8_t *rgb, std::uint8_t *out, int width);
  static void gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width);
  static void smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &t,
                     int width);
  static void gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude, std::uint8_t *pair,
                       const RowTemps &t, int width);
  static void smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                            const std::uint8_t *const above[2], const RowTemps &t, int width);
  static void gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                               int width);
  static bool edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                   const std::uint8_t *const s[3], std::uint8_t *out, int width);
  static void pack(const std::uint8_t *plane, BitWord *bits, int width);
};
#endif

// Runs run.template operator()<Rows>() with the set `kernels` names, the
// portable one for a set this build lacks: the one place where the rows are
// chosen, for the filter chain and the detection's grey plane alike.
template <class Run>
void withRowKernels(RowKernels kernels, Run &&run) {
  switch (kernels) {
#if OSTREL_HAVE_AVX2_DISPATCH
    case RowKernels::avx2:
      return run.template operator()<Avx2Rows>();
#endif
#if OSTREL_HAVE_SSE2
    case RowKernels::sse2:
      return run.template operator()<Sse2Rows>();
#endif
#if OSTREL_HAVE_WASM_SIMD
    case RowKernels::wasmSimd:
      return run.template operator()<WasmRows>();
#endif
    default:
      return run.template operator()<ScalarRows>();
  }
}

}  // namespace ostrel
