#include "detect/noise_estimate.h"

#include <algorithm>

#include "core/simd.h"
#include "detect/tile_threshold.h"

namespace ostrel {

namespace {

int deviation(const std::uint8_t *p) {
  const int between = (p[-1] + p[1] + 1) >> 1;
  return p[0] > between ? p[0] - between : between - p[0];
}

// The rows of a tile that are read: its third and seventh, sixteen pixels,
// which tell the noise well enough at a quarter of the cost of all.
constexpr int firstRow = 2, rowStep = 4;
constexpr double quartileToDeviation = 5.0 / 4.0;
constexpr std::uint32_t wholeTileCount = tileSide * tileSide / rowStep;
static_assert(wholeTileCount == 16);

// Sum of the deviations of pixels [x0, x1) over rows y0, y0 + rowStep, ...
// below y1.
std::uint32_t plainSum(const GreyImage &grey, int x0, int x1, int y0, int y1) {
  std::uint32_t sum = 0;
  for (int y = y0; y < y1; y += rowStep)
    for (int x = x0; x < x1; ++x) sum += static_cast<std::uint32_t>(deviation(grey.row(y) + x));
  return sum;
}

// The sums of one tile row into sums[]. Pixel 0 and pixel width - 1, which
// lack a neighbour, are left out.
void tileRowSums(const GreyImage &grey, int y0, int y1, std::uint32_t *sums, int columns,
                 bool sse2) {
  const int width = grey.width;
  int tx = 0;
  // The first tile holds pixel 0: the plain loop takes it.
  if (columns > 0) {
    sums[0] = plainSum(grey, 1, std::min(tileSide, width - 1), y0, y1);
    tx = 1;
  }
#if OSTREL_HAVE_SSE2
  if (sse2) {
    const __m128i zero = _mm_setzero_si128();
    // Two tiles at a time while their pixels and the right neighbour of
    // their last one lie inside the row, summed down the rows in lanes.
    for (; (tx + 2) * tileSide < width; tx += 2) {
      __m128i total = zero;
      for (int y = y0; y < y1; y += rowStep) {
        const std::uint8_t *p = grey.row(y) + tx * tileSide;
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p - 1));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
        const __m128i between = _mm_avg_epu8(l, r);  // (l + r + 1) / 2
        const __m128i d = _mm_or_si128(_mm_subs_epu8(c, between), _mm_subs_epu8(between, c));
        total = _mm_add_epi64(total, _mm_sad_epu8(d, zero));
      }
      sums[tx] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
      sums[tx + 1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
  }
#else
  (void)sse2;
#endif
  for (; tx < columns; ++tx) {
    const int x0 = tx * tileSide, x1 = std::min(x0 + tileSide, width - 1);
    sums[tx] = x1 > x0 ? plainSum(grey, x0, x1, y0, y1) : 0;
  }
}

// How many pixels of tile column tx a row gives.
int pixelsInTile(int tx, int width) {
  const int x0 = std::max(tx * tileSide, 1), x1 = std::min(tx * tileSide + tileSide, width - 1);
  return std::max(0, x1 - x0);
}

}  // namespace

void estimateNoise(const GreyImage &grey, NoiseGrid &noise, RowKernels kernels) {
  noise.columns = (grey.width + tileSide - 1) >> tileShift;
  noise.rows = (grey.height + tileSide - 1) >> tileShift;
  noise.level.resize(static_cast<std::size_t>(noise.columns) *
                     static_cast<std::size_t>(noise.rows));
  noise.sums.resize(static_cast<std::size_t>(noise.columns));
  const bool sse2 = runsSse2(kernels);
  for (int ty = 0; ty < noise.rows; ++ty) {
    const int top = ty * tileSide, y1 = std::min(grey.height, top + tileSide);
    // A tile row of one pixel (the frame's last) is read there.
    const int y0 = std::min(top + firstRow, y1 - 1);
    const int rowsRead = (y1 - y0 + rowStep - 1) / rowStep;
    tileRowSums(grey, y0, y1, noise.sums.data(), noise.columns, sse2);
    for (int tx = 0; tx < noise.columns; ++tx) {
      const auto count = static_cast<std::uint32_t>(pixelsInTile(tx, grey.width) * rowsRead);
      const std::uint32_t sum = noise.sums[static_cast<std::size_t>(tx)];
      // A whole tile's 16 pixels read: a shift instead of a division.
      const std::uint32_t level = count == wholeTileCount
                                      ? (sum * noiseUnitsPerLevel + wholeTileCount / 2) >> 4
                                  : count == 0 ? 0
                                               : (sum * noiseUnitsPerLevel + count / 2) / count;
      noise.level[static_cast<std::size_t>(ty) * static_cast<std::size_t>(noise.columns) +
                  static_cast<std::size_t>(tx)] = static_cast<std::uint16_t>(level);
    }
  }
}

double frameNoiseLevel(NoiseGrid &noise) {
  if (noise.level.empty()) return 0.0;
  // Levels run up to 255 sixteenths of a level times 16.
  noise.histogram.assign(255 * noiseUnitsPerLevel + 1, 0u);
  for (const std::uint16_t v : noise.level) ++noise.histogram[v];
  const std::size_t quartile = noise.level.size() / 4;
  std::size_t seen = 0;
  std::size_t v = 0;
  for (; v + 1 < noise.histogram.size(); ++v) {
    seen += noise.histogram[v];
    if (seen > quartile) break;
  }
  // Each tile's level comes from 16 pixels and scatters about the noise's
  // deviation: on white noise the lower quartile lies a fifth below it.
  return quartileToDeviation * static_cast<double>(v) / noiseUnitsPerLevel;
}

}  // namespace ostrel
