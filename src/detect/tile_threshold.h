// Which pixels are dark: each pixel against a threshold of the 8 x 8 tile it
// lies in. A tile's threshold sits between the brightest and the darkest tile
// means around it, nearer the bright side, so that the marker's grey ring
// reads dark beside white paper whatever lies beyond the paper. Tiles with
// no contrast around them (the middle of a wide ring, the middle of the white
// square inside it, plain walls) take the threshold of the nearest tile that
// has some, so a wide ring stays dark all through and its inside stays light.
#pragma once

#include <cstdint>
#include <vector>

#include "core/image_view.h"

namespace ostrel {

inline constexpr int tileShift = 3;  // tiles of 8 x 8 pixels
inline constexpr int tileSide = 1 << tileShift;

// The frame's grey levels, one byte per pixel, rows without gaps.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t *row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  std::uint8_t at(int x, int y) const { return row(y)[x]; }
};

struct TileThresholds {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> means;            // mean grey of each tile
  std::vector<std::uint8_t> threshold;        // a pixel is dark when its grey is below this
  std::vector<std::uint16_t> distance;        // filling: chamfer distance to a tile with contrast
  std::vector<std::uint32_t> sums;            // one tile row's sums while the means are taken
  std::vector<std::uint8_t> rowLow, rowHigh;  // darkest and brightest of each tile and its
                                              // neighbours in the same tile row

  std::uint8_t at(int x, int y) const {
    return threshold[static_cast<std::size_t>(y >> tileShift) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(x >> tileShift)];
  }
};

// grey = the frame's grey conversion (the library's own, for every format).
void convertToGrey(const ImageView &frame, GreyImage &grey);

// Fills `tiles` for `grey`.
void computeTileThresholds(const GreyImage &grey, TileThresholds &tiles);

}  // namespace ostrel
