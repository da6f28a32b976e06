#include "detect/tile_threshold.h"

#include <algorithm>

#include "filters/grey_rows.h"

namespace ostrel {

namespace {

// Below this spread of tile means round a tile (grey levels) there is no
// edge to place a threshold on: sensor noise alone moves an 8 x 8 mean by
// well under one level, printed edges by tens.
constexpr int minimumContrast = 16;
constexpr std::uint16_t noContrast = 0xFFFF;

void computeTileMeans(const GreyImage &grey, TileThresholds &tiles) {
  std::vector<std::uint32_t> &sums = tiles.sums;
  sums.resize(static_cast<std::size_t>(tiles.columns));
  for (int ty = 0; ty < tiles.rows; ++ty) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = ty * tileSide, y1 = std::min(grey.height, y0 + tileSide);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t *row = grey.row(y);
      for (int x = 0; x < grey.width; ++x) sums[static_cast<std::size_t>(x >> tileShift)] += row[x];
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

// Threshold of tiles with contrast round them; the others are marked for
// filling.
void thresholdContrastTiles(TileThresholds &tiles) {
  const int cols = tiles.columns, rows = tiles.rows;
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols; ++tx) {
      int lo = 255, hi = 0;
      for (int y = std::max(0, ty - 1); y <= std::min(rows - 1, ty + 1); ++y)
        for (int x = std::max(0, tx - 1); x <= std::min(cols - 1, tx + 1); ++x) {
          const int m = tiles.means[static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) +
                                    static_cast<std::size_t>(x)];
          lo = std::min(lo, m);
          hi = std::max(hi, m);
        }
      const std::size_t i = static_cast<std::size_t>(ty) * static_cast<std::size_t>(cols) +
                            static_cast<std::size_t>(tx);
      if (hi - lo < minimumContrast) {
        tiles.distance[i] = noContrast;
        tiles.threshold[i] = 0;
        continue;
      }
      // Halfway between the bright level and the darker of the dark level
      // and half the bright one: a dark background beyond the paper must
      // not pull the threshold down to the ring's own grey.
      const int dark = std::max(lo, hi / 2);
      tiles.distance[i] = 0;
      tiles.threshold[i] = static_cast<std::uint8_t>((hi + dark + 1) / 2);
    }
}

// One chamfer sweep: each tile takes the threshold of its neighbour (among
// those already swept) whose nearest contrast tile is nearest.
void sweep(TileThresholds &tiles, bool forward) {
  const int cols = tiles.columns, rows = tiles.rows;
  const int step = forward ? 1 : -1;
  const int dy = forward ? -1 : 1;
  auto index = [cols](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) +
           static_cast<std::size_t>(x);
  };
  for (int ty = forward ? 0 : rows - 1; forward ? ty < rows : ty >= 0; ty += step)
    for (int tx = forward ? 0 : cols - 1; forward ? tx < cols : tx >= 0; tx += step) {
      const std::size_t i = index(tx, ty);
      std::uint32_t best = tiles.distance[i];
      std::uint8_t value = tiles.threshold[i];
      auto offer = [&](int x, int y, std::uint32_t cost) {
        if (x < 0 || y < 0 || x >= cols || y >= rows) return;
        const std::size_t j = index(x, y);
        if (tiles.distance[j] == noContrast) return;
        if (tiles.distance[j] + cost < best)
          best = tiles.distance[j] + cost, value = tiles.threshold[j];
      };
      offer(tx - step, ty, 3);
      offer(tx - 1, ty + dy, 4);
      offer(tx, ty + dy, 3);
      offer(tx + 1, ty + dy, 4);
      if (best < tiles.distance[i]) {
        tiles.distance[i] =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(best, noContrast - 1));
        tiles.threshold[i] = value;
      }
    }
}

}  // namespace

void convertToGrey(const ImageView &frame, GreyImage &grey) {
  grey.width = frame.width;
  grey.height = frame.height;
  grey.pixels.resize(static_cast<std::size_t>(frame.width) *
                     static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y)
    greyRow(
        frame, y,
        grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width));
}

void computeTileThresholds(const GreyImage &grey, TileThresholds &tiles) {
  tiles.columns = (grey.width + tileSide - 1) >> tileShift;
  tiles.rows = (grey.height + tileSide - 1) >> tileShift;
  const std::size_t count =
      static_cast<std::size_t>(tiles.columns) * static_cast<std::size_t>(tiles.rows);
  tiles.means.resize(count);
  tiles.threshold.resize(count);
  tiles.distance.resize(count);
  computeTileMeans(grey, tiles);
  thresholdContrastTiles(tiles);
  sweep(tiles, true);
  sweep(tiles, false);
  // Tiles that no contrast reaches (a frame of one grey) keep threshold 0:
  // nothing in them is dark.
}

}  // namespace ostrel
