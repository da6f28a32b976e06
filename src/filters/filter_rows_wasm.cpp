// WebAssembly SIMD row kernels for grey and smoothing. Both divide, and the
// SSE2 kernels divide with 16-bit high multiplies, which WebAssembly lacks:
// Emscripten builds each from two widening multiplies and a shuffle. Here
// grey gathers each colour with byte swizzles, weighs it with 16-bit dot
// products and divides the 32-bit sums they give with a 32-bit multiply;
// the smoothing divides with the rounding Q15 multiply (i16x8.q15mulr_sat_s)
// on a quotient range where it is exact or one high. The blocks are those of
// the SSE2 kernels (16 columns, the last one moved back to end on the last
// column).
#include "filters/filter_rows.h"
#include "filters/row_blocks.h"

#if OSTREL_HAVE_WASM_SIMD

#include "filters/filter_rules.h"

namespace ostrel {

namespace {

// (a * b + 2^14) >> 15 in 16-bit lanes, saturated; no lane here comes near
// the saturation (both factors stay below 2^15).
inline v128_t q15Multiply(v128_t a, v128_t b) { return wasm_i16x8_q15mulr_sat(a, b); }

constexpr int q15Product(int a, int b) { return (a * b + (1 << 14)) >> 15; }

// ---- grey ----------------------------------------------------------------

// The sum s = 100 * grey of a pixel is at most 25500; s / 100 is
// (s * 41944) >> 22, exactly, for every such s, and s * 41944 fits the
// 32-bit lanes the sums come in.
constexpr int largestGreyHundredths = 255 * 100;
constexpr int hundredthsMultiplier = 41944;
constexpr int hundredthsShift = 22;

constexpr bool greyQuotientIsExact() {
  for (int s = 0; s <= largestGreyHundredths; ++s) {
    if (((s * hundredthsMultiplier) >> hundredthsShift) != s / 100) return false;
  }
  return true;
}
static_assert(greyQuotientIsExact());
static_assert(grayHundredthsRed + grayHundredthsGreen + grayHundredthsBlue == 100);

inline v128_t divideBy100(v128_t hundredths) {
  return wasm_u32x4_shr(wasm_i32x4_mul(hundredths, wasm_i32x4_splat(hundredthsMultiplier)),
                        hundredthsShift);
}

// Byte indices of a swizzle: `zero` gives a zero byte.
constexpr std::int8_t zero = -128;

// The two swizzles of a group of four pixels that start at byte `offset` of
// a vector: red and green as 16-bit pairs (for one dot product), and blue
// in the low half of each 32-bit lane.
template <ColourLayout layout>
struct GroupSwizzles {
  static v128_t redGreen(int offset) {
    auto at = [&](int pixel, int colour) { return offset + layout.bytes * pixel + colour; };
    return wasm_i8x16_make(at(0, layout.red), zero, at(0, layout.green), zero, at(1, layout.red),
                           zero, at(1, layout.green), zero, at(2, layout.red), zero,
                           at(2, layout.green), zero, at(3, layout.red), zero, at(3, layout.green),
                           zero);
  }
  static v128_t blue(int offset) {
    auto at = [&](int pixel) { return offset + layout.bytes * pixel + layout.blue; };
    return wasm_i8x16_make(at(0), zero, zero, zero, at(1), zero, zero, zero, at(2), zero, zero,
                           zero, at(3), zero, zero, zero);
  }
};

// The colours of the four pixels of a group: red and green as 16-bit pairs,
// blue in 32-bit lanes.
struct GroupColours {
  v128_t redGreen, blue;
};

inline GroupColours groupColours(v128_t group, v128_t redGreen, v128_t blue) {
  return {wasm_i8x16_swizzle(group, redGreen), wasm_i8x16_swizzle(group, blue)};
}

// 100 * grey of the four pixels, in 32-bit lanes.
inline v128_t groupHundredths(const GroupColours &c) {
  const v128_t redGreenWeights = wasm_i16x8_make(
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen,
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen);
  const v128_t blueWeights = wasm_i32x4_splat(grayHundredthsBlue);
  return wasm_i32x4_add(wasm_i32x4_dot_i16x8(c.redGreen, redGreenWeights),
                        wasm_i32x4_dot_i16x8(c.blue, blueWeights));
}

// All ones in the 32-bit lanes of grey pixels (all three bytes equal): the
// red-green pair equals blue repeated in both halves.
inline v128_t groupGreys(const GroupColours &c) {
  return wasm_i32x4_eq(c.redGreen, wasm_v128_or(c.blue, wasm_i32x4_shl(c.blue, 16)));
}

// The lanes whose sum is a non-zero multiple of 100: only the double
// computation decides those (see OpenGreyLanes).
inline v128_t undecidedLanes(v128_t hundredths, v128_t quotient) {
  // (The sum is never negative, so "above 0" is "not 0", in one comparison.)
  return wasm_v128_and(wasm_i16x8_eq(wasm_i16x8_mul(quotient, wasm_i16x8_splat(100)), hundredths),
                       wasm_i16x8_gt(hundredths, wasm_i16x8_splat(0)));
}

// 16 pixels from p: four groups of four, each in a vector of its own
// (three-byte pixels: the last group at byte 4 of a load that ends on the
// block's last byte, so that nothing past the block is read).
template <ColourLayout layout>
struct PixelBlock {
  v128_t group[4];
  static constexpr int lastOffset = layout.bytes == 3 ? 4 : 0;
  explicit PixelBlock(const std::uint8_t *p) {
    for (int g = 0; g < 3; ++g) group[g] = wasm_v128_load(p + 4 * layout.bytes * g);
    group[3] = wasm_v128_load(p + 12 * layout.bytes - lastOffset);
  }
};

// Membership in shortGreyLevels by two 16-entry byte tables, for swizzles:
// the levels' high nibbles are numbered as classes (at most 8), byHigh[h]
// holds the bit of h's class and byLow[l] the bits of the classes that hold
// a level with low nibble l; v is a level exactly when byHigh[v >> 4] &
// byLow[v & 15] is not 0.
struct NibbleSets {
  std::uint8_t byHigh[16] = {};
  std::uint8_t byLow[16] = {};
  bool fits = true;
};

constexpr NibbleSets shortGreyNibbles() {
  NibbleSets n;
  int classOf[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int classes = 0;
  for (std::uint8_t level : shortGreyLevels) {
    const int high = level >> 4, low = level & 15;
    if (classOf[high] < 0) classOf[high] = classes++;
    if (classOf[high] >= 8) n.fits = false;
    if (!n.fits) return n;
    n.byHigh[high] = static_cast<std::uint8_t>(1u << classOf[high]);
    n.byLow[low] = static_cast<std::uint8_t>(n.byLow[low] | (1u << classOf[high]));
  }
  return n;
}

inline constexpr NibbleSets shortGreyTables = shortGreyNibbles();
static_assert(shortGreyTables.fits);

constexpr bool nibbleSetsHoldTheShortLevels() {
  for (int v = 0; v < 256; ++v) {
    bool listed = false;
    for (std::uint8_t level : shortGreyLevels) listed = listed || level == v;
    const bool found = (shortGreyTables.byHigh[v >> 4] & shortGreyTables.byLow[v & 15]) != 0;
    if (listed != found) return false;
  }
  return true;
}
static_assert(nibbleSetsHoldTheShortLevels());

// All ones in the bytes holding one of the short grey levels.
inline v128_t shortGreyLevel(v128_t levels) {
  const v128_t byHigh = wasm_v128_load(shortGreyTables.byHigh);
  const v128_t byLow = wasm_v128_load(shortGreyTables.byLow);
  const v128_t nibble = wasm_i8x16_splat(0x0F);
  const v128_t classes = wasm_v128_and(wasm_i8x16_swizzle(byHigh, wasm_u8x16_shr(levels, 4)),
                                       wasm_i8x16_swizzle(byLow, wasm_v128_and(levels, nibble)));
  return wasm_v128_not(wasm_i8x16_eq(classes, wasm_i8x16_splat(0)));
}

// The grey of 16 pixels into out + x; returns the lanes left open.
template <ColourLayout layout>
inline std::uint32_t grayBlock(const std::uint8_t *p, std::uint8_t *out, int x) {
  using S = GroupSwizzles<layout>;
  const PixelBlock<layout> block(p);
  const v128_t first = S::redGreen(0), firstBlue = S::blue(0);
  const v128_t last = S::redGreen(block.lastOffset), lastBlue = S::blue(block.lastOffset);
  GroupColours colours[4];
  v128_t sums[4], quotients[4];
  for (int g = 0; g < 4; ++g) {
    colours[g] = g < 3 ? groupColours(block.group[g], first, firstBlue)
                       : groupColours(block.group[g], last, lastBlue);
    sums[g] = groupHundredths(colours[g]);
    quotients[g] = divideBy100(sums[g]);
  }
  const v128_t lo = wasm_i16x8_narrow_i32x4(sums[0], sums[1]);
  const v128_t hi = wasm_i16x8_narrow_i32x4(sums[2], sums[3]);
  const v128_t qLo = wasm_i16x8_narrow_i32x4(quotients[0], quotients[1]);
  const v128_t qHi = wasm_i16x8_narrow_i32x4(quotients[2], quotients[3]);
  const v128_t quotient = wasm_u8x16_narrow_i16x8(qLo, qHi);
  const v128_t undecided =
      wasm_i8x16_narrow_i16x8(undecidedLanes(lo, qLo), undecidedLanes(hi, qHi));
  if (!wasm_v128_any_true(undecided)) {
    wasm_v128_store(out + x, quotient);
    return 0;
  }
  // A grey pixel's quotient is its level; the double sum falls short of
  // the short levels.
  const v128_t grey = wasm_i8x16_narrow_i16x8(
      wasm_i16x8_narrow_i32x4(groupGreys(colours[0]), groupGreys(colours[1])),
      wasm_i16x8_narrow_i32x4(groupGreys(colours[2]), groupGreys(colours[3])));
  const v128_t shortGrey = wasm_v128_and(grey, shortGreyLevel(quotient));
  wasm_v128_store(out + x, wasm_i8x16_add(quotient, shortGrey));
  return wasm_i8x16_bitmask(wasm_v128_andnot(undecided, grey));
}

template <ColourLayout layout>
void grayRow(const std::uint8_t *pixels, std::uint8_t *out, int width) {
  if (width < 16) return ScalarRows::gray(pixels, layout, out, width);
  OpenGreyLanes open;
  coverColumns<16>(0, width - 1, [&](int x) {
    if (open.full()) open.settle(pixels, layout, out);
    const std::uint8_t *p = pixels + static_cast<std::ptrdiff_t>(x) * layout.bytes;
    open.note(x, grayBlock<layout>(p, out, x));
  });
  open.settle(pixels, layout, out);
}

// ---- smoothing -------------------------------------------------------------

// The smoothing divides a sum s <= 69615 (one bit more than 16) by 273 from
// the rounded-up half h = (s + 1) / 2 that 16-bit lanes keep: q15(h / 2,
// 30788) / 64 is s / 273 or one more, and the sign of the remainder, exact
// modulo 2^16, settles it.
constexpr int quarterSumMultiplier = 30788;

constexpr bool quarterSumQuotientIsAtMostOneHigh() {
  for (int s = 0; s <= largestSmoothingSum; ++s) {
    const int estimate = q15Product((s + 1) / 2 / 2, quarterSumMultiplier) >> 6;
    const int exact = s / gaussianKernelSum;
    if (estimate != exact && estimate != exact + 1) return false;
  }
  return true;
}
static_assert(quarterSumQuotientIsAtMostOneHigh());

inline v128_t divideSumBy273(v128_t a, v128_t b) {
  const v128_t quarter = wasm_u16x8_shr(wasm_u16x8_avgr(a, b), 1);
  const v128_t q = wasm_i16x8_shr(q15Multiply(quarter, wasm_i16x8_splat(quarterSumMultiplier)), 6);
  const v128_t rest =
      wasm_i16x8_sub(wasm_i16x8_add(a, b), wasm_i16x8_mul(q, wasm_i16x8_splat(gaussianKernelSum)));
  return wasm_i16x8_add(q, wasm_i16x8_shr(rest, 15));
}

// Vertical tap sums of 8 columns (see the SSE2 kernel): column = sum of taps
// * g, side = 4 column - 2 centre, centre = 7 column - 8 centre - 2 (up +
// down); all at most 30345.
inline void verticalSums(const v128_t g[5], v128_t &column, v128_t &side, v128_t &centre) {
  const v128_t upDown = wasm_i16x8_add(g[1], g[3]);
  column = wasm_i16x8_add(wasm_i16x8_add(wasm_i16x8_add(g[0], g[4]), wasm_i16x8_shl(upDown, 2)),
                          wasm_i16x8_mul(g[2], wasm_i16x8_splat(gaussianTaps[2])));
  side = wasm_i16x8_sub(wasm_i16x8_shl(column, 2), wasm_i16x8_shl(g[2], 1));
  centre = wasm_i16x8_sub(wasm_i16x8_sub(wasm_i16x8_mul(column, wasm_i16x8_splat(gaussianTaps[2])),
                                         wasm_i16x8_shl(g[2], 3)),
                          wasm_i16x8_shl(upDown, 1));
}

// The gradient's vertical sums of columns first..last (at least 16).
void sobelSums(const std::uint8_t *const smoothed[3], const RowTemps &temps, int first, int last) {
  // Local copies: the stores may alias anything, and would make the compiler
  // reload every pointer after each of them.
  const std::uint8_t *const s[3] = {smoothed[0], smoothed[1], smoothed[2]};
  const RowTemps t = temps;
  coverColumns<16>(first, last, [&](int x) {
    const v128_t up = wasm_v128_load(s[0] + x), mid = wasm_v128_load(s[1] + x),
                 down = wasm_v128_load(s[2] + x);
    auto sums = [&](v128_t u, v128_t m, v128_t d, int at) {
      wasm_v128_store(t.sobelX + at, wasm_i16x8_add(wasm_i16x8_add(u, d), wasm_i16x8_shl(m, 1)));
      wasm_v128_store(t.sobelY + at, wasm_i16x8_sub(u, d));
    };
    sums(wasm_u16x8_extend_low_u8x16(up), wasm_u16x8_extend_low_u8x16(mid),
         wasm_u16x8_extend_low_u8x16(down), x);
    sums(wasm_u16x8_extend_high_u8x16(up), wasm_u16x8_extend_high_u8x16(mid),
         wasm_u16x8_extend_high_u8x16(down), x + 8);
  });
}

}  // namespace

void WasmRows::gray(const std::uint8_t *rgb, std::uint8_t *out, int width) {
  grayRow<rgbLayout>(rgb, out, width);
}

void WasmRows::gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width) {
  dispatchLayout(layout, [&]<ColourLayout fixed>() { grayRow<fixed>(pixels, out, width); });
}

void WasmRows::smooth(const std::uint8_t *const grey[5], std::uint8_t *out, const RowTemps &temps,
                      int width) {
  if (width < 20) return ScalarRows::smooth(grey, out, temps, width);
  // Local copies, as in sobelSums.
  const std::uint8_t *const g[5] = {grey[0], grey[1], grey[2], grey[3], grey[4]};
  const RowTemps t = temps;
  coverColumns<16>(0, width - 1, [&](int x) {
    v128_t lo[5], hi[5];
    for (int i = 0; i < 5; ++i) {
      const v128_t v = wasm_v128_load(g[i] + x);
      lo[i] = wasm_u16x8_extend_low_u8x16(v);
      hi[i] = wasm_u16x8_extend_high_u8x16(v);
    }
    v128_t column, side, centre;
    verticalSums(lo, column, side, centre);
    wasm_v128_store(t.columnSum + x, column), wasm_v128_store(t.sideSum + x, side);
    wasm_v128_store(t.centreSum + x, centre);
    verticalSums(hi, column, side, centre);
    wasm_v128_store(t.columnSum + x + 8, column), wasm_v128_store(t.sideSum + x + 8, side);
    wasm_v128_store(t.centreSum + x + 8, centre);
  });
  auto smoothed8 = [&](int x) {
    const v128_t around = wasm_i16x8_add(
        wasm_i16x8_add(wasm_v128_load(t.columnSum + x - 2), wasm_v128_load(t.columnSum + x + 2)),
        wasm_i16x8_add(wasm_v128_load(t.sideSum + x - 1), wasm_v128_load(t.sideSum + x + 1)));
    return divideSumBy273(around, wasm_v128_load(t.centreSum + x));
  };
  coverColumns<16>(2, width - 3, [&](int x) {
    wasm_v128_store(out + x, wasm_u8x16_narrow_i16x8(smoothed8(x), smoothed8(x + 8)));
  });
}

void WasmRows::gradient(const std::uint8_t *const smoothed[3], std::uint8_t *magnitude,
                        std::uint8_t *pair, const RowTemps &temps, int width) {
  if (width < 20) return ScalarRows::gradient(smoothed, magnitude, pair, temps, width);
  sobelSums(smoothed, temps, 1, width - 2);
  gradientFromSums(magnitude, pair, temps, width);
}

void WasmRows::smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                             const std::uint8_t *const above[2], const RowTemps &t, int width) {
  if (width < 20) return ScalarRows::smoothAndSums(g, out, above, t, width);
  smooth(g, out, t, width);
  const std::uint8_t *s[3] = {above[0], above[1], out};
  sobelSums(s, t, 2, width - 3);
}

}  // namespace ostrel

#endif  // OSTREL_HAVE_WASM_SIMD
