#include "detect/tile_threshold.h"

#include <algorithm>

#include "core/simd.h"

namespace ostrel {

namespace {

// Below this spread of tile means round a tile (grey levels) there is no
// edge to place a threshold on: sensor noise alone moves an 8 x 8 mean by
// well under one level, the printed ring beside paper by 60 and more even
// in dim light, while gentle textures of walls and paper stay below it and
// would otherwise break up into thousands of specks.
constexpr int minimumContrast = 32;
constexpr std::uint16_t noContrast = 0xFFFF;

// Sums of the whole 8-pixel tiles of one row, added into sums[].
void addTileSums(const std::uint8_t *row, int wholeTiles, std::uint32_t *sums, bool sse2) {
  int tx = 0;
#if OSTREL_HAVE_SSE2
  const __m128i zero = _mm_setzero_si128();
  if (sse2) {
    for (; tx + 2 <= wholeTiles; tx += 2) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + tx * tileSide));
      const __m128i s = _mm_sad_epu8(v, zero);  // two sums of eight bytes
      sums[tx] += static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
      sums[tx + 1] += static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(s, 8)));
    }
  }
#else
  (void)sse2;
#endif
  for (; tx < wholeTiles; ++tx) {
    const std::uint8_t *p = row + tx * tileSide;
    sums[tx] += p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
  }
}

void computeTileMeans(const GreyImage &grey, TileThresholds &tiles, bool sse2) {
  std::vector<std::uint32_t> &sums = tiles.sums;
  sums.resize(static_cast<std::size_t>(tiles.columns));
  const int wholeTiles = grey.width >> tileShift;
  for (int ty = 0; ty < tiles.rows; ++ty) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = ty * tileSide, y1 = std::min(grey.height, y0 + tileSide);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t *row = grey.row(y);
      addTileSums(row, wholeTiles, sums.data(), sse2);
      for (int x = wholeTiles * tileSide; x < grey.width; ++x)
        sums[static_cast<std::size_t>(wholeTiles)] += row[x];
    }
    for (int tx = 0; tx < tiles.columns; ++tx) {
      const int w = std::min(grey.width - tx * tileSide, tileSide);
      const auto count = static_cast<std::uint32_t>(w * (y1 - y0));
      tiles.means[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tiles.columns) +
                  static_cast<std::size_t>(tx)] =
          static_cast<std::uint8_t>((sums[static_cast<std::size_t>(tx)] + count / 2) / count);
    }
  }
}

// Darkest and brightest tile mean of each tile and its left and right
// neighbours.
void rowExtremes(TileThresholds &tiles) {
  const int cols = tiles.columns;
  for (int ty = 0; ty < tiles.rows; ++ty) {
    const std::size_t base = static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols);
    const std::uint8_t *m = tiles.means.data() + base;
    for (int tx = 0; tx < cols; ++tx) {
      std::uint8_t lo = m[tx], hi = m[tx];
      if (tx > 0) lo = std::min(lo, m[tx - 1]), hi = std::max(hi, m[tx - 1]);
      if (tx + 1 < cols) lo = std::min(lo, m[tx + 1]), hi = std::max(hi, m[tx + 1]);
      tiles.rowLow[base + static_cast<std::size_t>(tx)] = lo;
      tiles.rowHigh[base + static_cast<std::size_t>(tx)] = hi;
    }
  }
}

// Threshold of tiles with contrast round them (their 3 x 3 tiles); the
// others are marked for filling. True when some tile has none.
bool thresholdContrastTiles(TileThresholds &tiles) {
  rowExtremes(tiles);
  const int cols = tiles.columns, rows = tiles.rows;
  const auto c = static_cast<std::size_t>(cols);
  bool gaps = false;
  for (int ty = 0; ty < rows; ++ty) {
    const std::size_t base = static_cast<std::size_t>(ty) * c;
    const std::size_t up = ty > 0 ? base - c : base, down = ty + 1 < rows ? base + c : base;
    for (std::size_t tx = 0; tx < c; ++tx) {
      const int lo =
          std::min({tiles.rowLow[up + tx], tiles.rowLow[base + tx], tiles.rowLow[down + tx]});
      const int hi =
          std::max({tiles.rowHigh[up + tx], tiles.rowHigh[base + tx], tiles.rowHigh[down + tx]});
      if (hi - lo < minimumContrast) {
        tiles.distance[base + tx] = noContrast;
        tiles.threshold[base + tx] = 0;
        gaps = true;
        continue;
      }
      // Halfway between the bright level and the darker of the dark level
      // and half the bright one: a dark background beyond the paper must
      // not pull the threshold down to the ring's own grey.
      const int dark = std::max(lo, hi / 2);
      tiles.distance[base + tx] = 0;
      tiles.threshold[base + tx] = static_cast<std::uint8_t>((hi + dark + 1) / 2);
    }
  }
  return gaps;
}

// Tile i takes the threshold of tile j when j's nearest contrast tile, plus
// the step from j to i, is nearer than i's own.
inline void offer(TileThresholds &tiles, std::size_t i, std::size_t j, std::uint32_t cost) {
  const std::uint32_t d = tiles.distance[j];
  if (d == noContrast || d + cost >= tiles.distance[i]) return;
  tiles.distance[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(d + cost, noContrast - 1));
  tiles.threshold[i] = tiles.threshold[j];
}

// The two passes of a chamfer distance over the tile grid (3 straight, 4
// diagonal), carrying the nearest contrast tile's threshold along.
void fillGaps(TileThresholds &tiles) {
  const int cols = tiles.columns, rows = tiles.rows;
  const auto c = static_cast<std::size_t>(cols);
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols; ++tx) {
      const std::size_t i = static_cast<std::size_t>(ty) * c + static_cast<std::size_t>(tx);
      if (tx > 0) offer(tiles, i, i - 1, 3);
      if (ty > 0) {
        offer(tiles, i, i - c, 3);
        if (tx > 0) offer(tiles, i, i - c - 1, 4);
        if (tx + 1 < cols) offer(tiles, i, i - c + 1, 4);
      }
    }
  for (int ty = rows - 1; ty >= 0; --ty)
    for (int tx = cols - 1; tx >= 0; --tx) {
      const std::size_t i = static_cast<std::size_t>(ty) * c + static_cast<std::size_t>(tx);
      if (tx + 1 < cols) offer(tiles, i, i + 1, 3);
      if (ty + 1 < rows) {
        offer(tiles, i, i + c, 3);
        if (tx + 1 < cols) offer(tiles, i, i + c + 1, 4);
        if (tx > 0) offer(tiles, i, i + c - 1, 4);
      }
    }
}

}  // namespace

void computeTileThresholds(const GreyImage &grey, TileThresholds &tiles, RowKernels kernels) {
  tiles.columns = (grey.width + tileSide - 1) >> tileShift;
  tiles.rows = (grey.height + tileSide - 1) >> tileShift;
  const std::size_t count =
      static_cast<std::size_t>(tiles.columns) * static_cast<std::size_t>(tiles.rows);
  tiles.means.resize(count);
  tiles.threshold.resize(count);
  tiles.distance.resize(count);
  tiles.rowLow.resize(count);
  tiles.rowHigh.resize(count);
  computeTileMeans(grey, tiles, runsSse2(kernels));
  if (thresholdContrastTiles(tiles)) fillGaps(tiles);
  // Tiles that no contrast reaches (a frame of one grey) keep threshold 0:
  // nothing in them is dark.
}

}  // namespace ostrel
