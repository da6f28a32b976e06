// SSE2 row kernels. Every kernel walks its columns in blocks of 16 (8 for
// the 16-bit passes); the last block is moved back to end on the last column,
// so it recomputes a few columns of the block before it with the same
// result. Rows shorter than one block go to the portable kernels.
#include "filters/filter_rows.h"
#include "filters/row_blocks.h"

#if OSTREL_HAVE_SSE2

#include <bit>

#include "filters/filter_rules.h"

namespace ostrel {

namespace {

inline __m128i load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
inline void store(void *p, __m128i v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }
inline __m128i splat16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline __m128i splat8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }

// 0xFF in the bytes of v that are at least `threshold`.
inline __m128i atLeast(__m128i v, int threshold) {
  return _mm_cmpeq_epi8(_mm_subs_epu8(splat8(threshold), v), _mm_setzero_si128());
}

// ---- grey ----------------------------------------------------------------

// One perfect shuffle of 48 bytes held in a, b, c: output byte 2k is input
// byte k and output byte 2k + 1 is input byte 24 + k. Byte j moves to
// 2j mod 47, so four shuffles move byte 3i + c of interleaved RGB to 16c + i:
// a, b, c then hold the red, green and blue bytes of 16 pixels.
inline void perfectShuffle(__m128i &a, __m128i &b, __m128i &c) {
  const __m128i t0 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
  const __m128i t1 = _mm_unpackhi_epi8(a, _mm_unpacklo_epi64(c, c));
  const __m128i t2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
  a = t0, b = t1, c = t2;
}

// 100 * grey of eight pixels, and the lanes whose exact quotient is an
// integer other than 0 (those the double computation must decide).
inline __m128i grayHundredths(__m128i r, __m128i g, __m128i b) {
  return _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, splat16(grayHundredthsRed)),
                                     _mm_mullo_epi16(g, splat16(grayHundredthsGreen))),
                       _mm_mullo_epi16(b, splat16(grayHundredthsBlue)));
}

// v / 100 for 0 <= v <= 25500: (v * 41944) >> 22 is exact on that range.
inline __m128i divideBy100(__m128i v) {
  return _mm_srli_epi16(_mm_mulhi_epu16(v, splat16(41944)), 6);
}

inline __m128i undecidedLanes(__m128i hundredths, __m128i quotient) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rest = _mm_sub_epi16(hundredths, _mm_mullo_epi16(quotient, splat16(100)));
  return _mm_andnot_si128(_mm_cmpeq_epi16(hundredths, zero), _mm_cmpeq_epi16(rest, zero));
}

// For grey pixels (all three bytes equal) the quotient is the byte itself;
// takes one off where the double sum falls short.
inline __m128i correctGreys(__m128i quotient, __m128i grey, __m128i level) {
  __m128i isShort = _mm_setzero_si128();
  for (std::uint8_t v : shortGreyLevels)
    isShort = _mm_or_si128(isShort, _mm_cmpeq_epi8(level, splat8(v)));
  return _mm_sub_epi8(quotient, _mm_and_si128(_mm_and_si128(grey, isShort), splat8(1)));
}

// The red, green and blue bytes of 16 pixels, one vector each.
struct Channels {
  __m128i r, g, b;
};

// 16 pixels of 3 bytes from p, in the byte order of `layout`.
inline Channels loadThreeBytePixels(const std::uint8_t *p, ColourLayout layout) {
  __m128i c0 = load(p), c1 = load(p + 16), c2 = load(p + 32);
  for (int i = 0; i < 4; ++i) perfectShuffle(c0, c1, c2);
  if (layout.red == 0) return {c0, c1, c2};
  return {c2, c1, c0};
}

// 16 pixels of 4 bytes from p, in the byte order of `layout`; alpha is left
// out.
inline Channels loadFourBytePixels(const std::uint8_t *p, ColourLayout layout) {
  const __m128i low = _mm_set1_epi32(0xFF);
  __m128i c[3][2];
  for (int half = 0; half < 2; ++half) {
    const __m128i a = load(p + 32 * half), b = load(p + 32 * half + 16);
    for (int k = 0; k < 3; ++k) {
      c[k][half] = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8 * k), low),
                                   _mm_and_si128(_mm_srli_epi32(b, 8 * k), low));
    }
  }
  const __m128i c0 = _mm_packus_epi16(c[0][0], c[0][1]);
  const __m128i c1 = _mm_packus_epi16(c[1][0], c[1][1]);
  const __m128i c2 = _mm_packus_epi16(c[2][0], c[2][1]);
  if (layout.red == 0) return {c0, c1, c2};
  return {c2, c1, c0};
}

// The grey of 16 pixels into out + x; returns the lanes left open (see
// OpenGreyLanes).
inline std::uint32_t grayBlock(const Channels &c, std::uint8_t *out, int x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = grayHundredths(_mm_unpacklo_epi8(c.r, zero), _mm_unpacklo_epi8(c.g, zero),
                                    _mm_unpacklo_epi8(c.b, zero));
  const __m128i hi = grayHundredths(_mm_unpackhi_epi8(c.r, zero), _mm_unpackhi_epi8(c.g, zero),
                                    _mm_unpackhi_epi8(c.b, zero));
  const __m128i qLo = divideBy100(lo), qHi = divideBy100(hi);
  __m128i quotient = _mm_packus_epi16(qLo, qHi);
  const __m128i undecided = _mm_packs_epi16(undecidedLanes(lo, qLo), undecidedLanes(hi, qHi));
  if (_mm_movemask_epi8(undecided) == 0) {
    store(out + x, quotient);
    return 0;
  }
  const __m128i grey = _mm_and_si128(_mm_cmpeq_epi8(c.r, c.g), _mm_cmpeq_epi8(c.g, c.b));
  store(out + x, correctGreys(quotient, grey, c.r));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(grey, undecided)));
}

// ---- smoothing -------------------------------------------------------------

// Vertical tap sums of 8 columns: column = sum of taps * g, side = 4 column -
// 2 centre (the weights of the columns beside the centre, less the direct
// neighbour's 2), centre = 7 column - 8 centre - 2 (up + down) (the centre
// column's weights, less the centre's 8 and the direct neighbours' 2). All
// three are at most 30345 and fit 16 bits.
inline void verticalSums(const __m128i g[5], __m128i &column, __m128i &side, __m128i &centre) {
  const __m128i upDown = _mm_add_epi16(g[1], g[3]);
  column = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(g[0], g[4]), _mm_slli_epi16(upDown, 2)),
                         _mm_mullo_epi16(g[2], splat16(gaussianTaps[2])));
  side = _mm_sub_epi16(_mm_slli_epi16(column, 2), _mm_slli_epi16(g[2], 1));
  centre = _mm_sub_epi16(
      _mm_sub_epi16(_mm_mullo_epi16(column, splat16(gaussianTaps[2])), _mm_slli_epi16(g[2], 3)),
      _mm_slli_epi16(upDown, 1));
}

// (a + b) / 273 for a + b <= 69615, which overflows 16 bits: pavgw gives the
// rounded-up half of the sum (see halfSumMultiplier), and the remainder of the
// estimate, exact modulo 2^16 and below 2 * 273, corrects it.
inline __m128i divideSumBy273(__m128i a, __m128i b) {
  const __m128i half = _mm_avg_epu16(a, b);
  const __m128i q = _mm_mulhi_epu16(half, splat16(halfSumMultiplier));
  const __m128i rest =
      _mm_sub_epi16(_mm_add_epi16(a, b), _mm_mullo_epi16(q, splat16(gaussianKernelSum)));
  return _mm_sub_epi16(q, _mm_cmpgt_epi16(rest, splat16(gaussianKernelSum - 1)));
}

// ---- gradient ----------------------------------------------------------------

// Pairs (|gx|, |gy|) of four lanes times (cx, cy) and summed: |gx| cx + |gy| cy.
inline __m128i weighedPairs(__m128i pairs, int cx, int cy) {
  return _mm_madd_epi16(
      pairs, _mm_set_epi16(static_cast<short>(cy), static_cast<short>(cx), static_cast<short>(cy),
                           static_cast<short>(cx), static_cast<short>(cy), static_cast<short>(cx),
                           static_cast<short>(cy), static_cast<short>(cx)));
}

inline __m128i absolute16(__m128i v) {
  return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// EdgePair codes of eight gradients (see acrossEdgeExact), as 16-bit lanes.
inline __m128i edgePairs(__m128i gx, __m128i gy, __m128i ax, __m128i ay) {
  const __m128i lo = _mm_unpacklo_epi16(ax, ay), hi = _mm_unpackhi_epi16(ax, ay);
  const __m128i minusOne = _mm_set1_epi32(-1), zero32 = _mm_setzero_si128();
  const __m128i flat =
      _mm_packs_epi32(_mm_cmpgt_epi32(weighedPairs(lo, flatGradientX, -flatGradientY), minusOne),
                      _mm_cmpgt_epi32(weighedPairs(hi, flatGradientX, -flatGradientY), minusOne));
  const __m128i steep =
      _mm_packs_epi32(_mm_cmpgt_epi32(weighedPairs(lo, -steepGradientX, steepGradientY), zero32),
                      _mm_cmpgt_epi32(weighedPairs(hi, -steepGradientX, steepGradientY), zero32));
  const __m128i opposite = _mm_srai_epi16(_mm_xor_si128(gx, gy), 15);
  const __m128i diagonal =
      _mm_or_si128(splat16(static_cast<int>(EdgePair::rising)),
                   _mm_and_si128(opposite, splat16(static_cast<int>(EdgePair::falling) ^
                                                   static_cast<int>(EdgePair::rising))));
  const __m128i notFlat =
      _mm_or_si128(_mm_and_si128(steep, splat16(static_cast<int>(EdgePair::vertical))),
                   _mm_andnot_si128(steep, diagonal));
  static_assert(static_cast<int>(EdgePair::horizontal) == 0);
  return _mm_andnot_si128(flat, notFlat);
}

// ---- edge map ----------------------------------------------------------------

inline __m128i selectBytes(__m128i mask, __m128i v) { return _mm_and_si128(mask, v); }

}  // namespace

namespace {

// One instance per layout, so that the loads are chosen at compile time.
template <ColourLayout layout>
void grayRow(const std::uint8_t *pixels, std::uint8_t *out, int width) {
  if (width < 16) return ScalarRows::gray(pixels, layout, out, width);
  OpenGreyLanes open;
  coverColumns<16>(0, width - 1, [&](int x) {
    if (open.full()) open.settle(pixels, layout, out);
    const std::uint8_t *p = pixels + static_cast<std::ptrdiff_t>(x) * layout.bytes;
    if constexpr (layout.bytes == 4) {
      open.note(x, grayBlock(loadFourBytePixels(p, layout), out, x));
    } else {
      open.note(x, grayBlock(loadThreeBytePixels(p, layout), out, x));
    }
  });
  open.settle(pixels, layout, out);
}

}  // namespace

void Sse2Rows::gray(const std::uint8_t *rgb, std::uint8_t *out, int width) {
  grayRow<rgbLayout>(rgb, out, width);
}

void Sse2Rows::gray(const std::uint8_t *pixels, ColourLayout layout, std::uint8_t *out, int width) {
  dispatchLayout(layout, [&]<ColourLayout fixed>() { grayRow<fixed>(pixels, out, width); });
}

void Sse2Rows::smooth(const std::uint8_t *const grey[5], std::uint8_t *out, const RowTemps &temps,
                      int width) {
  if (width < 20) return ScalarRows::smooth(grey, out, temps, width);
  // Local copies: the vector stores may alias anything, and would make the
  // compiler reload every pointer after each of them.
  const std::uint8_t *const g[5] = {grey[0], grey[1], grey[2], grey[3], grey[4]};
  const RowTemps t = temps;
  const __m128i zero = _mm_setzero_si128();
  coverColumns<16>(0, width - 1, [&](int x) {
    __m128i lo[5], hi[5];
    for (int i = 0; i < 5; ++i) {
      const __m128i v = load(g[i] + x);
      lo[i] = _mm_unpacklo_epi8(v, zero);
      hi[i] = _mm_unpackhi_epi8(v, zero);
    }
    __m128i column, side, centre;
    verticalSums(lo, column, side, centre);
    store(t.columnSum + x, column), store(t.sideSum + x, side), store(t.centreSum + x, centre);
    verticalSums(hi, column, side, centre);
    store(t.columnSum + x + 8, column), store(t.sideSum + x + 8, side);
    store(t.centreSum + x + 8, centre);
  });
  auto smoothed8 = [&](int x) {
    const __m128i around =
        _mm_add_epi16(_mm_add_epi16(load(t.columnSum + x - 2), load(t.columnSum + x + 2)),
                      _mm_add_epi16(load(t.sideSum + x - 1), load(t.sideSum + x + 1)));
    return divideSumBy273(around, load(t.centreSum + x));
  };
  coverColumns<16>(2, width - 3, [&](int x) {
    store(out + x, _mm_packus_epi16(smoothed8(x), smoothed8(x + 8)));
  });
}

namespace {

// The gradient's vertical sums of columns first..last (at least 16 of them).
void sobelSums(const std::uint8_t *const smoothed[3], const RowTemps &temps, int first, int last) {
  // Local copies: the vector stores may alias anything, and would make the
  // compiler reload every pointer after each of them.
  const std::uint8_t *const s[3] = {smoothed[0], smoothed[1], smoothed[2]};
  const RowTemps t = temps;
  const __m128i zero = _mm_setzero_si128();
  // Per column: the 1-2-1 sum down the three rows, and the upper minus the
  // lower row.
  coverColumns<16>(first, last, [&](int x) {
    const __m128i up = load(s[0] + x), mid = load(s[1] + x), down = load(s[2] + x);
    auto sums = [&](__m128i u, __m128i m, __m128i d, int at) {
      store(t.sobelX + at, _mm_add_epi16(_mm_add_epi16(u, d), _mm_slli_epi16(m, 1)));
      store(t.sobelY + at, _mm_sub_epi16(u, d));
    };
    sums(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(mid, zero), _mm_unpacklo_epi8(down, zero),
         x);
    sums(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(mid, zero), _mm_unpackhi_epi8(down, zero),
         x + 8);
  });
}

}  // namespace

void Sse2Rows::gradient(const std::uint8_t *const smoothed[3], std::uint8_t *magnitude,
                        std::uint8_t *pair, const RowTemps &temps, int width) {
  if (width < 20) return ScalarRows::gradient(smoothed, magnitude, pair, temps, width);
  sobelSums(smoothed, temps, 1, width - 2);
  gradientFromSums(magnitude, pair, temps, width);
}

void Sse2Rows::smoothAndSums(const std::uint8_t *const g[5], std::uint8_t *out,
                             const std::uint8_t *const above[2], const RowTemps &t, int width) {
  if (width < 20) return ScalarRows::smoothAndSums(g, out, above, t, width);
  smooth(g, out, t, width);
  const std::uint8_t *s[3] = {above[0], above[1], out};
  sobelSums(s, t, 2, width - 3);
}

void Sse2Rows::gradientFromSums(std::uint8_t *magnitude, std::uint8_t *pair, const RowTemps &temps,
                                int width) {
  if (width < 20) return ScalarRows::gradientFromSums(magnitude, pair, temps, width);
  const RowTemps t = temps;  // a local copy, as in sobelSums
  struct Gradient8 {
    __m128i gx, gy, ax, ay;
  };
  auto gradient8 = [&](int x) {
    Gradient8 g;
    g.gx = _mm_sub_epi16(load(t.sobelX + x + 1), load(t.sobelX + x - 1));
    g.gy = _mm_add_epi16(_mm_add_epi16(load(t.sobelY + x - 1), load(t.sobelY + x + 1)),
                         _mm_slli_epi16(load(t.sobelY + x), 1));
    g.ax = absolute16(g.gx);
    g.ay = absolute16(g.gy);
    return g;
  };
  coverColumns<16>(2, width - 3, [&](int x) {
    const Gradient8 a = gradient8(x), b = gradient8(x + 8);
    const __m128i m = _mm_packus_epi16(_mm_add_epi16(a.ax, a.ay), _mm_add_epi16(b.ax, b.ay));
    store(magnitude + x, m);
    // The direction matters only where an edge is possible.
    if (_mm_movemask_epi8(atLeast(m, weakEdgeMagnitude)) == 0) return;
    store(pair + x,
          _mm_packus_epi16(edgePairs(a.gx, a.gy, a.ax, a.ay), edgePairs(b.gx, b.gy, b.ax, b.ay)));
  });
}

bool Sse2Rows::edge(const std::uint8_t *const magnitudes[3], const std::uint8_t *pair,
                    const std::uint8_t *const smoothed[3], std::uint8_t *out, int width) {
  if (width < 22) return ScalarRows::edge(magnitudes, pair, smoothed, out, width);
  // Local copies: the vector stores may alias anything, and would make the
  // compiler reload every pointer after each of them.
  const std::uint8_t *const m[3] = {magnitudes[0], magnitudes[1], magnitudes[2]};
  const std::uint8_t *const s[3] = {smoothed[0], smoothed[1], smoothed[2]};
  clearEnds(out, width);
  __m128i any = _mm_setzero_si128();
  coverColumns<16>(3, width - 4, [&](int x) {
    const __m128i magnitude = load(m[1] + x);
    const __m128i weak = atLeast(magnitude, weakEdgeMagnitude);
    if (_mm_movemask_epi8(weak) == 0) return store(out + x, _mm_setzero_si128());
    const __m128i code = load(pair + x);
    auto is = [&](EdgePair p) { return _mm_cmpeq_epi8(code, splat8(static_cast<int>(p))); };
    const __m128i across = _mm_or_si128(
        _mm_or_si128(selectBytes(is(EdgePair::horizontal),
                                 _mm_max_epu8(load(m[1] + x - 1), load(m[1] + x + 1))),
                     selectBytes(is(EdgePair::rising),
                                 _mm_max_epu8(load(m[0] + x + 1), load(m[2] + x - 1)))),
        _mm_or_si128(
            selectBytes(is(EdgePair::vertical), _mm_max_epu8(load(m[0] + x), load(m[2] + x))),
            selectBytes(is(EdgePair::falling),
                        _mm_max_epu8(load(m[0] + x - 1), load(m[2] + x + 1)))));
    const __m128i kept = _mm_cmpeq_epi8(_mm_subs_epu8(across, magnitude), _mm_setzero_si128());
    const __m128i brightest =
        _mm_max_epu8(_mm_max_epu8(_mm_max_epu8(load(s[0] + x - 1), load(s[0] + x)),
                                  _mm_max_epu8(load(s[0] + x + 1), load(s[1] + x - 1))),
                     _mm_max_epu8(_mm_max_epu8(load(s[1] + x + 1), load(s[2] + x - 1)),
                                  _mm_max_epu8(load(s[2] + x), load(s[2] + x + 1))));
    const __m128i notBright =
        _mm_cmpeq_epi8(_mm_subs_epu8(brightest, splat8(brightNeighbourGray)), _mm_setzero_si128());
    const __m128i weakKept = _mm_andnot_si128(notBright, weak);
    const __m128i e =
        _mm_and_si128(kept, _mm_or_si128(atLeast(magnitude, strongEdgeMagnitude), weakKept));
    store(out + x, e);
    any = _mm_or_si128(any, e);
  });
  return _mm_movemask_epi8(any) != 0;
}

void Sse2Rows::pack(const std::uint8_t *plane, BitWord *bits, int width) {
  const int words = bitWords(width);
  for (int w = 0; w < words; ++w) {
    const std::uint8_t *p = plane + w * bitsPerWord;
    BitWord word = 0;
    for (int i = 0; i < 4; ++i) {
      word |= static_cast<BitWord>(static_cast<unsigned>(_mm_movemask_epi8(load(p + 16 * i))))
              << (16 * i);
    }
    bits[w] = word;
  }
  const int used = width % bitsPerWord;
  if (used != 0) bits[words - 1] &= (BitWord{1} << used) - 1;
}

}  // namespace ostrel

#endif  // OSTREL_HAVE_SSE2
