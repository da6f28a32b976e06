// The grey row with AVX2, for processors that have it (checked at run time).
// Byte shuffles put each pixel's red and green bytes side by side and its
// blue byte beside a zero, so one multiply-add per pair of bytes gives
// 30 r + 59 g and 11 b; the rest is the SSE2 kernel's arithmetic. Blocks
// with a lane the integers cannot decide go to the SSE2 kernel.
#include "filters/gray_row_avx2.h"

#if OSTREL_HAVE_AVX2_DISPATCH

#include <immintrin.h>

#include <bit>

#include "filters/filter_rows.h"
#include "filters/grayscale.h"

namespace ostrel {

namespace {

#define OSTREL_AVX2 __attribute__((target("avx2")))

// Within each 16-byte half: the red and green bytes of four pixels, then
// their blue bytes each followed by a zero (index -1). `at` is where the
// first pixel starts in the half.
#define OSTREL_PAIRS(at)                                                                         \
  (at) + 0, (at) + 1, (at) + 3, (at) + 4, (at) + 6, (at) + 7, (at) + 9, (at) + 10, (at) + 2, -1, \
      (at) + 5, -1, (at) + 8, -1, (at) + 11, -1

OSTREL_AVX2 inline __m256i loadHalves(const std::uint8_t *lo, const std::uint8_t *hi) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lo));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

OSTREL_AVX2 inline __m256i weights() {
  return _mm256_setr_epi8(
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen,
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen,
      grayHundredthsBlue, 0, grayHundredthsBlue, 0, grayHundredthsBlue, 0, grayHundredthsBlue, 0,
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen,
      grayHundredthsRed, grayHundredthsGreen, grayHundredthsRed, grayHundredthsGreen,
      grayHundredthsBlue, 0, grayHundredthsBlue, 0, grayHundredthsBlue, 0, grayHundredthsBlue, 0);
}

// 16 pixels in order, as 16-bit lanes, from the paired bytes of pixels 0-3
// and 8-11 (a) and 4-7 and 12-15 (b): red | green << 8, and blue.
struct Sixteen {
  __m256i redGreen, blue;
};

OSTREL_AVX2 inline Sixteen inOrder(__m256i a, __m256i b) {
  return {_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)};
}

// 100 * grey of the 16 pixels.
OSTREL_AVX2 inline __m256i hundredths(__m256i a, __m256i b) {
  const __m256i w = weights();
  const __m256i wa = _mm256_maddubs_epi16(a, w), wb = _mm256_maddubs_epi16(b, w);
  return _mm256_add_epi16(_mm256_unpacklo_epi64(wa, wb), _mm256_unpackhi_epi64(wa, wb));
}

OSTREL_AVX2 inline __m256i quotientBy100(__m256i v) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(41944))), 6);
}

// Lanes whose sum is a non-zero multiple of 100.
OSTREL_AVX2 inline __m256i undecided(__m256i v, __m256i q) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rest = _mm256_sub_epi16(v, _mm256_mullo_epi16(q, _mm256_set1_epi16(100)));
  return _mm256_andnot_si256(_mm256_cmpeq_epi16(v, zero), _mm256_cmpeq_epi16(rest, zero));
}

// Decides the grey pixels (three equal bytes) among the undecided lanes as
// the SSE2 kernel does, and returns the lanes still undecided.
OSTREL_AVX2 inline __m256i settleGreys(const Sixteen &px, __m256i &q, __m256i open) {
  const __m256i red = _mm256_and_si256(px.redGreen, _mm256_set1_epi16(0xFF));
  const __m256i green = _mm256_srli_epi16(px.redGreen, 8);
  const __m256i grey =
      _mm256_and_si256(_mm256_cmpeq_epi16(red, green), _mm256_cmpeq_epi16(green, px.blue));
  __m256i isShort = _mm256_setzero_si256();
  for (std::uint8_t v : shortGreyLevels())
    isShort = _mm256_or_si256(isShort, _mm256_cmpeq_epi16(red, _mm256_set1_epi16(v)));
  q = _mm256_sub_epi16(q, _mm256_and_si256(_mm256_and_si256(grey, isShort), _mm256_set1_epi16(1)));
  return _mm256_andnot_si256(grey, open);
}

// 32 pixels from rgb + 3 x. The last 16-byte load ends on the block's last
// byte, so its pixels start 4 bytes into it.
OSTREL_AVX2 void grayBlock32(const std::uint8_t *rgb, std::uint8_t *out, int x) {
  const std::uint8_t *p = rgb + 3 * x;
  const __m256i front = _mm256_setr_epi8(OSTREL_PAIRS(0), OSTREL_PAIRS(0));
  const __m256i last = _mm256_setr_epi8(OSTREL_PAIRS(0), OSTREL_PAIRS(4));
  const __m256i b0 = _mm256_shuffle_epi8(loadHalves(p, p + 24), front);
  const __m256i b1 = _mm256_shuffle_epi8(loadHalves(p + 12, p + 36), front);
  const __m256i b2 = _mm256_shuffle_epi8(loadHalves(p + 48, p + 72), front);
  const __m256i b3 = _mm256_shuffle_epi8(loadHalves(p + 60, p + 80), last);
  const __m256i s0 = hundredths(b0, b1), s1 = hundredths(b2, b3);
  __m256i q0 = quotientBy100(s0), q1 = quotientBy100(s1);
  __m256i open0 = undecided(s0, q0), open1 = undecided(s1, q1);
  if (!_mm256_testz_si256(_mm256_or_si256(open0, open1), _mm256_set1_epi8(-1))) {
    open0 = settleGreys(inOrder(b0, b1), q0, open0);
    open1 = settleGreys(inOrder(b2, b3), q1, open1);
  }
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(q0, q1), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), packed);
  auto rest = static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(open0, open1), 0xD8)));
  while (rest != 0) {
    const int i = std::countr_zero(rest);
    rest &= rest - 1;
    out[x + i] = grayOf(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
  }
}

#undef OSTREL_PAIRS

bool detectAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

bool hasAvx2() {
  static const bool has = detectAvx2();
  return has;
}

OSTREL_AVX2 void grayRowAvx2(const std::uint8_t *rgb, std::uint8_t *out, int width) {
  if (width < 32) return Sse2Rows::gray(rgb, out, width);
  int x = 0;
  for (; x + 32 <= width; x += 32) grayBlock32(rgb, out, x);
  if (x < width) grayBlock32(rgb, out, width - 32);
}

}  // namespace ostrel

#endif  // OSTREL_HAVE_AVX2_DISPATCH
