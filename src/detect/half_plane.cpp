/*
 * Shrinks a grey plane by averaging 2 x 2 blocks, one output row from two input rows. An SSE2 loop
 * makes sixteen pixels at a time and a plain loop finishes the row, or does all of it without
 * SSE2; both round alike, so the kernel set does not change the result.
 */
#include "detect/half_plane.h"

#include "core/simd.h"

namespace ostrel {

namespace {

// out[i] = the mean of top[2i], top[2i + 1], bottom[2i], bottom[2i + 1].
void halveRow(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out, int width,
              bool sse2) {
  int i = 0;
#if OSTREL_HAVE_SSE2
  if (sse2) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
    // Sixteen outputs from 32 pixels of each row: the even and the odd
    // pixels as 16-bit lanes, summed, rounded and packed back to bytes.
    auto eight = [&](const std::uint8_t *a, const std::uint8_t *b) {
      const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
      const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
      // The mask keeps the even bytes and the shift brings down the odd ones. Four bytes and the 2
      // reach at most 1022, which fits a 16-bit lane.
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(_mm_and_si128(ra, lowBytes), _mm_srli_epi16(ra, 8)),
                        _mm_add_epi16(_mm_and_si128(rb, lowBytes), _mm_srli_epi16(rb, 8)));
      return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    };
    for (; i + 16 <= width; i += 16) {
      const __m128i lo = eight(top + 2 * i, bottom + 2 * i);
      const __m128i hi = eight(top + 2 * i + 16, bottom + 2 * i + 16);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
    }
  }
#else
  (void)sse2;
#endif
  for (; i < width; ++i) {
    // Pixels 1, 2, 2, 2 sum to 7, and (7 + 2) >> 2 gives 2.
    const int sum = top[2 * i] + top[2 * i + 1] + bottom[2 * i] + bottom[2 * i + 1];
    out[i] = static_cast<std::uint8_t>((sum + 2) >> 2);
  }
}

}  // namespace

void halvePlane(const GreyImage &full, GreyImage &half, RowKernels kernels) {
  // The two planes must be different objects: these writes would otherwise change the width
  // full.row steps by.
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.pixels.resize(static_cast<std::size_t>(half.width) * static_cast<std::size_t>(half.height));
  const bool sse2 = runsSse2(kernels);
  for (int y = 0; y < half.height; ++y) {
    halveRow(
        full.row(2 * y), full.row(2 * y + 1),
        half.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(half.width),
        half.width, sse2);
  }
}

}  // namespace ostrel
