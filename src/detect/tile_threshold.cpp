#include "detect/tile_threshold.h"

#include <algorithm>

#include "core/simd.h"

namespace ostrel {

namespace {

// What the spread of tile means round a tile (grey levels) must reach for
// an edge to place a threshold on. Four floors, the highest of them rules:
// - a few grey levels: a ring in dim light is only a dozen levels darker
//   than its paper;
// - a share of the bright level: a faded ring is 15 % darker than its
//   paper, while gentle textures of walls and paper, at a few per cent,
//   would otherwise break up into thousands of specks;
// - the same share of the frame's white: the grain of a dark desk beside
//   the bright sheet is no edge worth searching;
// - a multiple of the neighbourhood's noise on the plane darkness is
//   decided on: the threshold sits halfway, so paper pixels stay light when
//   half the spread is a few noise deviations.
constexpr int fewestContrastLevels = 8;
constexpr int brightShareShift = 3;  // hi / 8
// The frame's white: the tile mean this share of the tiles stay under.
constexpr int whiteShare = 99;      // per cent
constexpr int whiteShareShift = 3;  // white / 8
constexpr int noiseDeviations = 4;
constexpr std::uint16_t noContrast = 0xFFFF;

// The sums of one tile row's tiles, rows [y0, y1), into sums[].
void tileRowSums(const GreyImage &grey, int y0, int y1, std::uint32_t *sums, int columns,
                 bool sse2) {
  const int wholeTiles = grey.width >> tileShift;
  int tx = 0;
#if OSTREL_HAVE_SSE2
  if (sse2) {
    const __m128i zero = _mm_setzero_si128();
    // Two tiles at a time, summed down the rows in lanes.
    for (; tx + 2 <= wholeTiles; tx += 2) {
      __m128i total = zero;
      for (int y = y0; y < y1; ++y) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(grey.row(y) + tx * tileSide));
        total = _mm_add_epi64(total, _mm_sad_epu8(v, zero));  // two sums of eight bytes
      }
      sums[tx] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(total));
      sums[tx + 1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
  }
#else
  (void)sse2;
#endif
  for (; tx < columns; ++tx) {
    const int x0 = tx * tileSide, x1 = std::min(x0 + tileSide, grey.width);
    std::uint32_t sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += grey.row(y)[x];
    sums[tx] = sum;
  }
}

void computeTileMeans(const GreyImage &grey, TileThresholds &tiles, bool sse2) {
  std::vector<std::uint32_t> &sums = tiles.sums;
  sums.resize(static_cast<std::size_t>(tiles.columns));
  for (int ty = 0; ty < tiles.rows; ++ty) {
    const int y0 = ty * tileSide, y1 = std::min(grey.height, y0 + tileSide);
    tileRowSums(grey, y0, y1, sums.data(), tiles.columns, sse2);
    for (int tx = 0; tx < tiles.columns; ++tx) {
      const int w = std::min(grey.width - tx * tileSide, tileSide);
      const auto count = static_cast<std::uint32_t>(w * (y1 - y0));
      const std::uint32_t sum = sums[static_cast<std::size_t>(tx)];
      // A whole tile's 64 pixels: a shift instead of a division.
      const std::uint32_t mean = count == tileSide * tileSide
                                     ? (sum + tileSide * tileSide / 2) >> (2 * tileShift)
                                     : (sum + count / 2) / count;
      tiles.means[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tiles.columns) +
                  static_cast<std::size_t>(tx)] = static_cast<std::uint8_t>(mean);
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

// The quietest noise level of each tile and its left and right neighbours.
void rowQuietest(const NoiseGrid &noise, TileThresholds &tiles) {
  const int cols = tiles.columns;
  for (int ty = 0; ty < tiles.rows; ++ty) {
    const std::size_t base = static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols);
    const std::uint16_t *n = noise.level.data() + base;
    for (int tx = 0; tx < cols; ++tx) {
      std::uint16_t q = n[tx];
      if (tx > 0) q = std::min(q, n[tx - 1]);
      if (tx + 1 < cols) q = std::min(q, n[tx + 1]);
      tiles.rowNoise[base + static_cast<std::size_t>(tx)] = q;
    }
  }
}

// The least spread that holds an edge beside a bright level `hi` with the
// neighbourhood's quietest noise `quiet` (sixteenths of a level, before the
// smoothing that divides it by `divisor`).
bool holdsEdge(int hi, int lo, int quiet, int divisor, int whiteFloor) {
  const int spread = hi - lo;
  if (spread < fewestContrastLevels || spread < (hi >> brightShareShift) || spread < whiteFloor)
    return false;
  return spread * noiseUnitsPerLevel * divisor >= noiseDeviations * quiet;
}

// Threshold of tiles with contrast round them (their 3 x 3 tiles); the
// others are marked for filling. True when some tile has none.
// The tile mean that `whiteShare` per cent of the tiles stay under.
int frameWhite(const TileThresholds &tiles) {
  std::uint32_t histogram[256] = {};
  for (const std::uint8_t m : tiles.means) ++histogram[m];
  const std::size_t under = tiles.means.size() * whiteShare / 100;
  std::size_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += histogram[v];
    if (seen > under) return v;
  }
  return 255;
}

bool thresholdContrastTiles(TileThresholds &tiles, const ContrastRule &rule) {
  rowExtremes(tiles);
  const int whiteFloor = frameWhite(tiles) >> whiteShareShift;
  if (rule.noise != nullptr) rowQuietest(*rule.noise, tiles);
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
      const int quiet = rule.noise == nullptr
                            ? 0
                            : std::min({tiles.rowNoise[up + tx], tiles.rowNoise[base + tx],
                                        tiles.rowNoise[down + tx]});
      if (!holdsEdge(hi, lo, quiet, rule.noiseDivisor, whiteFloor)) {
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

void computeTileThresholds(const GreyImage &grey, TileThresholds &tiles, const ContrastRule &rule,
                           RowKernels kernels) {
  tiles.columns = (grey.width + tileSide - 1) >> tileShift;
  tiles.rows = (grey.height + tileSide - 1) >> tileShift;
  const std::size_t count =
      static_cast<std::size_t>(tiles.columns) * static_cast<std::size_t>(tiles.rows);
  tiles.means.resize(count);
  tiles.threshold.resize(count);
  tiles.distance.resize(count);
  tiles.rowLow.resize(count);
  tiles.rowHigh.resize(count);
  if (rule.noise != nullptr) tiles.rowNoise.resize(count);
  computeTileMeans(grey, tiles, runsSse2(kernels));
  if (thresholdContrastTiles(tiles, rule)) fillGaps(tiles);
  // Tiles that no contrast reaches (a frame of one grey) keep threshold 0:
  // nothing in them is dark.
}

}  // namespace ostrel
