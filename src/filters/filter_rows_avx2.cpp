// AVX2 row kernels, for x86-64 processors that have it (checked at run
// time). The arithmetic is the SSE2 kernels', 16-bit lanes widened from 16
// bytes at a time so that they stay in column order, byte lanes 32 at a time.
//
// Only this file is compiled for AVX2. It includes every header before
// switching the target and instantiates no template of theirs, so that no
// AVX2 copy of a shared inline function can stand in for the ordinary one;
// the one exception, filters/row_blocks.h, has internal linkage for this
// reason and is included after the switch.
#include "filters/filter_rows.h"

#if OSTREL_HAVE_AVX2_DISPATCH

#include <immintrin.h>

namespace ostrel {
namespace {

// Membership in shortGreyLevels by two 16-entry byte tables, for byte
// shuffles: the levels' high nibbles are numbered as classes (at most 8),
// byHigh[h] holds the bit of h's class and byLow[l] the bits of the classes
// that hold a level with low nibble l; v is a level exactly when
// byHigh[v >> 4] & byLow[v & 15] is not 0.
struct NibbleSets {
  std::uint8_t byHigh[16] = {};
  std::uint8_t byLow[16] = {};
  int classes = 0;
};

constexpr NibbleSets shortGreyNibbles() {
  NibbleSets n;
  int classOf[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (std::uint8_t level : shortGreyLevels) {
    const int high = level >> 4, low = level & 15;
    if (classOf[high] < 0) classOf[high] = n.classes++;
    if (classOf[high] >= 8) return n;
    n.byHigh[high] = static_cast<std::uint8_t>(1u << classOf[high]);
    n.byLow[low] = static_cast<std::uint8_t>(n.byLow[low] | (1u << classOf[high]));
  }
  return n;
}

constexpr NibbleSets shortGreyTables = shortGreyNibbles();
static_assert(shortGreyTables.classes <= 8, "the short grey levels need more than 8 classes");
static_assert(shortGreyTables.byHigh[0] == 0, "level 0 is never short");

}  // namespace
}  // namespace ostrel

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Included after the switch: its helpers have internal linkage and inline
// into the kernels below, compiled for AVX2 in this file only.
#include "filters/row_blocks.h"

namespace ostrel {

namespace {

inline __m256i load32(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
inline void store32(void *p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }
inline __m128i load16(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
// 16 bytes widened to 16-bit lanes, in column order.
inline __m256i widen(const std::uint8_t *p) { return _mm256_cvtepu8_epi16(load16(p)); }
inline __m256i splat16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline __m256i splat8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }

// Two vectors of 16 16-bit lanes (columns 0-15 and 16-31) as 32 bytes in
// column order.
inline __m256i narrow(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

// 0xFF in the bytes of v that are at least `threshold`.
inline __m256i atLeast(__m256i v, int threshold) {
  return _mm256_cmpeq_epi8(_mm256_subs_epu8(splat8(threshold), v), _mm256_setzero_si256());
}

// ---- grey ----------------------------------------------------------------

// Within each 16-byte half: the red and green bytes of four pixels, then
// their blue bytes twice each. `at` is where the first pixel starts in the
// half, n the bytes per pixel, and r, g, b the bytes of the colours.
#define OSTREL_PIXEL_PAIRS(at, n, r, g, b)                                                      \
  (at) + (r), (at) + (g), (at) + (n) + (r), (at) + (n) + (g), (at) + 2 * (n) + (r),             \
      (at) + 2 * (n) + (g), (at) + 3 * (n) + (r), (at) + 3 * (n) + (g), (at) + (b), (at) + (b), \
      (at) + (n) + (b), (at) + (n) + (b), (at) + 2 * (n) + (b), (at) + 2 * (n) + (b),           \
      (at) + 3 * (n) + (b), (at) + 3 * (n) + (b)
#define OSTREL_PAIRS(at, L) OSTREL_PIXEL_PAIRS(at, (L).bytes, (L).red, (L).green, (L).blue)

inline __m256i loadHalves(const std::uint8_t *lo, const std::uint8_t *hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load16(lo)), load16(hi), 1);
}

inline __m256i pairWeights(int first, int second) {
  return _mm256_set1_epi16(static_cast<short>((second << 8) | first));
}

// v / 100 for 0 <= v <= 25500: (v * 41944) >> 22 is exact on that range.
inline __m256i divideBy100(__m256i v) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(v, splat16(41944)), 6);
}

// Sixteen pixels in order, from the paired bytes of pixels 0-3 and 8-11 (a)
// and of pixels 4-7 and 12-15 (b).
struct GreyLanes {
  __m256i quotient;  // (30 r + 59 g + 11 b) / 100
  __m256i open;      // all ones where the pixel is not grey and the division is exact
  __m256i grey;      // all ones where the three bytes are equal
};

inline GreyLanes greyLanes(__m256i a, __m256i b) {
  const __m256i redGreen = _mm256_unpacklo_epi64(a, b), blueBlue = _mm256_unpackhi_epi64(a, b);
  const __m256i hundredths = _mm256_add_epi16(
      _mm256_maddubs_epi16(redGreen, pairWeights(grayHundredthsRed, grayHundredthsGreen)),
      _mm256_maddubs_epi16(blueBlue, pairWeights(grayHundredthsBlue, 0)));
  GreyLanes lanes;
  lanes.quotient = divideBy100(hundredths);
  // Where the sum is a multiple of 100 the double computation may fall
  // short of the quotient (a sum of 0 is black, a grey pixel).
  const __m256i exact =
      _mm256_cmpeq_epi16(_mm256_mullo_epi16(lanes.quotient, splat16(100)), hundredths);
  lanes.grey = _mm256_cmpeq_epi16(redGreen, blueBlue);
  lanes.open = _mm256_andnot_si256(lanes.grey, exact);
  return lanes;
}

// Two vectors of 16 16-bit masks (columns 0-15 and 16-31) as 32 byte masks.
inline __m256i narrowMasks(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
}

// All ones in the bytes holding one of the short grey levels.
inline __m256i shortGreyLevel(__m256i levels) {
  const __m256i byHigh = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(shortGreyTables.byHigh)));
  const __m256i byLow = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(shortGreyTables.byLow)));
  const __m256i nibble = splat8(0x0F);
  const __m256i classes = _mm256_and_si256(
      _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(levels, 4), nibble)),
      _mm256_shuffle_epi8(byLow, _mm256_and_si256(levels, nibble)));
  return _mm256_xor_si256(_mm256_cmpeq_epi8(classes, _mm256_setzero_si256()), splat8(-1));
}

// 32 pixels from pixels + n x (n bytes a pixel), without a branch on their
// values. Each 16-byte load holds four pixels; with 3-byte pixels the last
// load ends on the block's last byte, so its pixels start 4 bytes into it.
// Returns the lanes left open: pixels that are not grey and whose sum is a
// multiple of 100, where only the double computation decides.
template <ColourLayout L>
inline std::uint32_t grayBlock(const std::uint8_t *pixels, std::uint8_t *out, int x) {
  constexpr int n = L.bytes;
  const std::uint8_t *p = pixels + n * x;
  const __m256i front = _mm256_setr_epi8(OSTREL_PAIRS(0, L), OSTREL_PAIRS(0, L));
  // Loads of pixels 0-3, 4-7, ... at p + 4 n k; the 3-byte layout's last one
  // is moved back by 4 bytes so as not to read past the block.
  constexpr int lastShift = n == 3 ? 4 : 0;
  const __m256i last = _mm256_setr_epi8(OSTREL_PAIRS(0, L), OSTREL_PAIRS(lastShift, L));
  const GreyLanes lo = greyLanes(_mm256_shuffle_epi8(loadHalves(p, p + 8 * n), front),
                                 _mm256_shuffle_epi8(loadHalves(p + 4 * n, p + 12 * n), front));
  const GreyLanes hi =
      greyLanes(_mm256_shuffle_epi8(loadHalves(p + 16 * n, p + 24 * n), front),
                _mm256_shuffle_epi8(loadHalves(p + 20 * n, p + 28 * n - lastShift), last));
  // A grey pixel's quotient is its level; the double sum falls short of
  // the short levels.
  const __m256i quotient = narrow(lo.quotient, hi.quotient);
  const __m256i shortGrey =
      _mm256_and_si256(narrowMasks(lo.grey, hi.grey), shortGreyLevel(quotient));
  store32(out + x, _mm256_add_epi8(quotient, shortGrey));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(narrowMasks(lo.open, hi.open)));
}

template <ColourLayout L>
void grayRow(const std::uint8_t *pixels, std::uint8_t *out, int width) {
  if (width < 32) return Sse2Rows::gray(pixels, L, out, width);
  OpenGreyLanes open;
  coverColumns<32>(0, width - 1, [&](int x) {
    if (open.full()) open.settle(pixels, L, out);
    open.note(x, grayBlock<L>(pixels, out, x));
  });
  open.settle(pixels, L, out);
}

#undef OSTREL_PAIRS
#undef OSTREL_PIXEL_PAIRS

// ---- smoothing ---------------------------------------------------------------

inline void verticalSums(const __m256i g[5], __m256i &column, __m256i &side, __m256i &centre) {
  const __m256i upDown = _mm256_add_epi16(g[1], g[3]);
  column =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(g[0], g[4]), _mm256_slli_epi16(upDown, 2)),
                       _mm256_mullo_epi16(g[2], splat16(gaussianTaps[2])));
  side = _mm256_sub_epi16(_mm256_slli_epi16(column, 2), _mm256_slli_epi16(g[2], 1));
  centre = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_mullo_epi16(column, splat16(gaussianTaps[2])),
                                             _mm256_slli_epi16(g[2], 3)),
                            _mm256_slli_epi16(upDown, 1));
}

inline __m256i divideSumBy273(__m256i a, __m256i b) {
  const __m256i half = _mm256_avg_epu16(a, b);
  const __m256i q = _mm256_mulhi_epu16(half, splat16(halfSumMultiplier));
  const __m256i rest =
      _mm256_sub_epi16(_mm256_add_epi16(a, b), _mm256_mullo_epi16(q, splat16(gaussianKernelSum)));
  return _mm256_sub_epi16(q, _mm256_cmpgt_epi16(rest, splat16(gaussianKernelSum - 1)));
}

// ---- gradient ----------------------------------------------------------------

inline __m256i weighedPairs(__m256i pairs, int cx, int cy) {
  const __m256i c = _mm256_set1_epi32(
      static_cast<int>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(cy)) << 16) |
                       static_cast<std::uint16_t>(cx)));
  return _mm256_madd_epi16(pairs, c);
}

inline __m256i edgePairs(__m256i gx, __m256i gy, __m256i ax, __m256i ay) {
  const __m256i lo = _mm256_unpacklo_epi16(ax, ay), hi = _mm256_unpackhi_epi16(ax, ay);
  const __m256i minusOne = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
  const __m256i flat = _mm256_packs_epi32(
      _mm256_cmpgt_epi32(weighedPairs(lo, flatGradientX, -flatGradientY), minusOne),
      _mm256_cmpgt_epi32(weighedPairs(hi, flatGradientX, -flatGradientY), minusOne));
  const __m256i steep = _mm256_packs_epi32(
      _mm256_cmpgt_epi32(weighedPairs(lo, -steepGradientX, steepGradientY), zero),
      _mm256_cmpgt_epi32(weighedPairs(hi, -steepGradientX, steepGradientY), zero));
  const __m256i opposite = _mm256_srai_epi16(_mm256_xor_si256(gx, gy), 15);
  const __m256i diagonal =
      _mm256_or_si256(splat16(static_cast<int>(EdgePair::rising)),
                      _mm256_and_si256(opposite, splat16(static_cast<int>(EdgePair::falling) ^
                                                         static_cast<int>(EdgePair::rising))));
  const __m256i notFlat =
      _mm256_or_si256(_mm256_and_si256(steep, splat16(static_cast<int>(EdgePair::vertical))),
                      _mm256_andnot_si256(steep, diagonal));
  return _mm256_andnot_si256(flat, notFlat);
}

}  // namespace

void Avx2Rows::gray(const std::uint8_t *rgb, std::uint8_t *out, int width) {
  grayRow<rgbLayout>(rgb, out, width);
}

void Avx2Rows::gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width) {
  dispatchLayout(layout, [&]<ColourLayout fixed>() { grayRow<fixed>(pixels, out, width); });
}

namespace {

// The vertical pass of the smoothing: the tap sums of every column.
void smoothingColumns(const std::uint8_t *const g[5], const RowTemps &t, int width) {
  // Local copies: the vector stores may alias anything, and would make the
  // compiler reload every pointer after each of them.
  const std::uint8_t *const g0 = g[0], *const g1 = g[1], *const g2 = g[2], *const g3 = g[3],
                            *const g4 = g[4];
  std::uint16_t *const column = t.columnSum, *const side = t.sideSum, *const centre = t.centreSum;
  coverColumns<16>(0, width - 1, [&](int x) {
    const __m256i rows[5] = {widen(g0 + x), widen(g1 + x), widen(g2 + x), widen(g3 + x),
                             widen(g4 + x)};
    __m256i c, sd, ct;
    verticalSums(rows, c, sd, ct);
    store32(column + x, c);
    store32(side + x, sd);
    store32(centre + x, ct);
  });
}

// The smoothed values of columns x..x + 15, from the tap sums.
inline __m256i smoothed16(const RowTemps &t, int x) {
  const __m256i around =
      _mm256_add_epi16(_mm256_add_epi16(load32(t.columnSum + x - 2), load32(t.columnSum + x + 2)),
                       _mm256_add_epi16(load32(t.sideSum + x - 1), load32(t.sideSum + x + 1)));
  return divideSumBy273(around, load32(t.centreSum + x));
}

// The gradient's vertical sums of 16 columns at x from the rows above
// (bytes) and the row below (16-bit lanes).
inline void sobelSums16(const std::uint8_t *up, const std::uint8_t *mid, __m256i down,
                        std::int16_t *sobelX, std::int16_t *sobelY, int x) {
  const __m256i u = widen(up + x), m = widen(mid + x);
  store32(sobelX + x, _mm256_add_epi16(_mm256_add_epi16(u, down), _mm256_slli_epi16(m, 1)));
  store32(sobelY + x, _mm256_sub_epi16(u, down));
}

}  // namespace

void Avx2Rows::smooth(const std::uint8_t *const g[5], std::uint8_t *out, const RowTemps &temps,
                      int width) {
  if (width < 36) return Sse2Rows::smooth(g, out, temps, width);
  smoothingColumns(g, temps, width);
  const RowTemps t = temps;  // a local copy, as in smoothingColumns
  coverColumns<32>(2, width - 3, [&](int x) {
    store32(out + x, narrow(smoothed16(t, x), smoothed16(t, x + 16)));
  });
}

void Avx2Rows::smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                             const std::uint8_t *const above[2], const RowTemps &temps, int width) {
  if (width < 36) return Sse2Rows::smoothAndSums(g, out, above, temps, width);
  smoothingColumns(g, temps, width);
  // The smoothed values go to the gradient's sums while still in lanes.
  const RowTemps t = temps;
  const std::uint8_t *const up = above[0], *const mid = above[1];
  coverColumns<32>(2, width - 3, [&](int x) {
    const __m256i a = smoothed16(t, x), b = smoothed16(t, x + 16);
    sobelSums16(up, mid, a, t.sobelX, t.sobelY, x);
    sobelSums16(up, mid, b, t.sobelX, t.sobelY, x + 16);
    store32(out + x, narrow(a, b));
  });
}

void Avx2Rows::gradient(const std::uint8_t *const s[3], std::uint8_t *magnitude, std::uint8_t *pair,
                        const RowTemps &t, int width) {
  if (width < 36) return Sse2Rows::gradient(s, magnitude, pair, t, width);
  // Local copies, as in smoothingColumns.
  const std::uint8_t *const s0 = s[0], *const s1 = s[1], *const s2 = s[2];
  std::int16_t *const sobelX = t.sobelX, *const sobelY = t.sobelY;
  coverColumns<16>(1, width - 2,
                   [&](int x) { sobelSums16(s0, s1, widen(s2 + x), sobelX, sobelY, x); });
  gradientFromSums(magnitude, pair, t, width);
}

void Avx2Rows::gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &t,
                                int width) {
  if (width < 36) return Sse2Rows::gradientFromSums(magnitude, pair, t, width);
  const std::int16_t *const sobelX = t.sobelX, *const sobelY = t.sobelY;
  struct Gradient16 {
    __m256i gx, gy, ax, ay;
  };
  auto gradient16 = [&](int x) {
    Gradient16 g;
    g.gx = _mm256_sub_epi16(load32(sobelX + x + 1), load32(sobelX + x - 1));
    g.gy = _mm256_add_epi16(_mm256_add_epi16(load32(sobelY + x - 1), load32(sobelY + x + 1)),
                            _mm256_slli_epi16(load32(sobelY + x), 1));
    g.ax = _mm256_abs_epi16(g.gx);
    g.ay = _mm256_abs_epi16(g.gy);
    return g;
  };
  coverColumns<32>(2, width - 3, [&](int x) {
    const Gradient16 a = gradient16(x), b = gradient16(x + 16);
    const __m256i m = narrow(_mm256_add_epi16(a.ax, a.ay), _mm256_add_epi16(b.ax, b.ay));
    store32(magnitude + x, m);
    // The direction matters only where an edge is possible.
    if (_mm256_movemask_epi8(atLeast(m, weakEdgeMagnitude)) == 0) return;
    store32(pair + x, narrow(edgePairs(a.gx, a.gy, a.ax, a.ay), edgePairs(b.gx, b.gy, b.ax, b.ay)));
  });
}

bool Avx2Rows::edge(const std::uint8_t *const m[3], const std::uint8_t *pair,
                    const std::uint8_t *const s[3], std::uint8_t *out, int width) {
  if (width < 38) return Sse2Rows::edge(m, pair, s, out, width);
  clearEnds(out, width);
  // Local copies, as in smooth.
  const std::uint8_t *const m0 = m[0], *const m1 = m[1], *const m2 = m[2];
  const std::uint8_t *const s0 = s[0], *const s1 = s[1], *const s2 = s[2];
  const __m256i zero = _mm256_setzero_si256();
  __m256i any = zero;
  coverColumns<32>(3, width - 4, [&](int x) {
    const __m256i magnitude = load32(m1 + x);
    const __m256i weak = atLeast(magnitude, weakEdgeMagnitude);
    if (_mm256_movemask_epi8(weak) == 0) return store32(out + x, zero);
    const __m256i code = load32(pair + x);
    auto pick = [&](EdgePair p, __m256i v) {
      return _mm256_and_si256(_mm256_cmpeq_epi8(code, splat8(static_cast<int>(p))), v);
    };
    const __m256i across = _mm256_or_si256(
        _mm256_or_si256(
            pick(EdgePair::horizontal, _mm256_max_epu8(load32(m1 + x - 1), load32(m1 + x + 1))),
            pick(EdgePair::rising, _mm256_max_epu8(load32(m0 + x + 1), load32(m2 + x - 1)))),
        _mm256_or_si256(
            pick(EdgePair::vertical, _mm256_max_epu8(load32(m0 + x), load32(m2 + x))),
            pick(EdgePair::falling, _mm256_max_epu8(load32(m0 + x - 1), load32(m2 + x + 1)))));
    const __m256i kept = _mm256_cmpeq_epi8(_mm256_subs_epu8(across, magnitude), zero);
    const __m256i brightest =
        _mm256_max_epu8(_mm256_max_epu8(_mm256_max_epu8(load32(s0 + x - 1), load32(s0 + x)),
                                        _mm256_max_epu8(load32(s0 + x + 1), load32(s1 + x - 1))),
                        _mm256_max_epu8(_mm256_max_epu8(load32(s1 + x + 1), load32(s2 + x - 1)),
                                        _mm256_max_epu8(load32(s2 + x), load32(s2 + x + 1))));
    const __m256i notBright =
        _mm256_cmpeq_epi8(_mm256_subs_epu8(brightest, splat8(brightNeighbourGray)), zero);
    const __m256i weakKept = _mm256_andnot_si256(notBright, weak);
    const __m256i e =
        _mm256_and_si256(kept, _mm256_or_si256(atLeast(magnitude, strongEdgeMagnitude), weakKept));
    store32(out + x, e);
    any = _mm256_or_si256(any, e);
  });
  return _mm256_movemask_epi8(any) != 0;
}

void Avx2Rows::pack(const std::uint8_t *plane, BitWord *bits, int width) {
  const int words = bitWords(width);
  for (int w = 0; w < words; ++w) {
    const std::uint8_t *p = plane + w * bitsPerWord;
    const auto low = static_cast<unsigned>(_mm256_movemask_epi8(load32(p)));
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(load32(p + 32)));
    bits[w] = (static_cast<BitWord>(high) << 32) | low;
  }
  const int used = width % bitsPerWord;
  if (used != 0) bits[words - 1] &= (BitWord{1} << used) - 1;
}

}  // namespace ostrel

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // OSTREL_HAVE_AVX2_DISPATCH
