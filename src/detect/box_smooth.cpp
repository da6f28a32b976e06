/*
 * Computes the 3 x 3 mean in two passes per row: sumColumns adds three rows vertically into 16-bit
 * column sums, and averageRow adds three neighbouring sums and divides by nine. The sums hold one
 * extra column at each end, so no pixel needs a border case. boxSmooth repeats this for each row,
 * overwriting the same scratch sums, and the vector and portable loops give identical bytes.
 */
#include "detect/box_smooth.h"

#include <algorithm>

#include "core/simd.h"

namespace ostrel {

namespace {

// A sum of nine bytes, rounded, divided by nine: (sum + 4) * 7282 / 65536
// is (sum + 4) / 9 for every such sum, which the vector rows' 16-bit high
// multiply computes.
constexpr int ninthFactor = 7282;
// The largest case is nine pixels of 255: (2295 + 4) * 7282 / 65536 gives 255, so every mean fits
// a byte.
constexpr bool ninthIsExact() {
  for (int sum = 0; sum <= 9 * 255; ++sum)
    if (((sum + 4) * ninthFactor) >> 16 != (sum + 4) / 9) return false;
  return true;
}
static_assert(ninthIsExact());

// sums[1 + x] = above[x] + row[x] + below[x]; sums[0] and sums[width + 1]
// repeat the edge columns.
void sumColumns(const std::uint8_t *above, const std::uint8_t *row, const std::uint8_t *below,
                int width, std::uint16_t *sums, bool sse2) {
  int x = 0;
#if OSTREL_HAVE_SSE2
  if (sse2) {
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(below + x));
      // Bytes are widened first, because three of them add up to as much as 765.
      const __m128i lo =
          _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                        _mm_unpacklo_epi8(c, zero));
      const __m128i hi =
          _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                        _mm_unpackhi_epi8(c, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + 1 + x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + 9 + x), hi);
    }
  }
#else
  (void)sse2;
#endif
  for (; x < width; ++x) sums[1 + x] = static_cast<std::uint16_t>(above[x] + row[x] + below[x]);
  // Must follow the loops, which fill the two columns copied here.
  sums[0] = sums[1];
  sums[width + 1] = sums[width];
}

void averageRow(const std::uint16_t *sums, int width, std::uint8_t *out, bool sse2) {
  int x = 0;
#if OSTREL_HAVE_SSE2
  if (sse2) {
    const __m128i four = _mm_set1_epi16(4), factor = _mm_set1_epi16(ninthFactor);
    // For at = width - 8 the last load ends exactly at sums[width + 1], so the padding column also
    // keeps the loads in bounds.
    auto eight = [&](int at) {
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 1));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + at + 2));
      const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(l, c), r), four);
      return _mm_mulhi_epu16(s, factor);
    };
    for (; x + 16 <= width; x += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                       _mm_packus_epi16(eight(x), eight(x + 8)));
    }
  }
#else
  (void)sse2;
#endif
  for (; x < width; ++x) {
    const int s = sums[x] + sums[x + 1] + sums[x + 2];
    out[x] = static_cast<std::uint8_t>(((s + 4) * ninthFactor) >> 16);
  }
}

}  // namespace

void boxSmooth(const GreyImage &in, GreyImage &out, std::vector<std::uint16_t> &columnSums,
               RowKernels kernels) {
  out.width = in.width;
  out.height = in.height;
  out.pixels.resize(in.pixels.size());
  columnSums.resize(static_cast<std::size_t>(in.width) + 2);
  const bool sse2 = runsSse2(kernels);
  for (int y = 0; y < in.height; ++y) {
    // Clamping repeats the top and bottom rows; a frame one pixel high uses its row three times.
    // `in` and `out` must be different planes, since row y - 1 is read again after its mean has
    // been written.
    const std::uint8_t *above = in.row(std::max(y - 1, 0));
    const std::uint8_t *below = in.row(std::min(y + 1, in.height - 1));
    sumColumns(above, in.row(y), below, in.width, columnSums.data(), sse2);
    averageRow(columnSums.data(), in.width,
               out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width),
               sse2);
  }
}

}  // namespace ostrel
