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

#include "core/row_kernels.h"
#include "detect/grey_plane.h"
#include "detect/noise_estimate.h"

namespace ostrel {

inline constexpr int tileShift = 3;  // tiles of 8 x 8 pixels
inline constexpr int tileSide = 1 << tileShift;

struct TileThresholds {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> means;            // mean grey of each tile
  std::vector<std::uint8_t> threshold;        // a pixel is dark when its grey is below this
  std::vector<std::uint16_t> distance;        // filling: chamfer distance to a tile with contrast
  std::vector<std::uint32_t> sums;            // one tile row's sums while the means are taken
  std::vector<std::uint8_t> rowLow, rowHigh;  // darkest and brightest of each tile and its
                                              // neighbours in the same tile row
  std::vector<std::uint16_t> rowNoise;        // their quietest noise level

  std::uint8_t at(int x, int y) const {
    return threshold[static_cast<std::size_t>(y >> tileShift) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(x >> tileShift)];
  }
};

// What the spread of tile means round a tile must reach to hold an edge:
// a few grey levels, a share of the bright level and, with a noise grid, a
// multiple of the quietest noise among the tile and its eight neighbours.
struct ContrastRule {
  const NoiseGrid *noise = nullptr;  // of the plane before any smoothing; null: no noise term
  int noiseDivisor = 1;              // how much the smoothing divides that noise
};

// Fills `tiles` for `grey`; the tile sums run in SSE2 with every vector set.
void computeTileThresholds(const GreyImage &grey, TileThresholds &tiles,
                           const ContrastRule &rule = {}, RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
