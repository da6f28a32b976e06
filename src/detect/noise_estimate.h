// How noisy the frame is, tile by tile: for every 8 x 8 tile of a grey
// plane (the tiles of tile_threshold.h) the mean of |g - (left + right) / 2|
// over its pixels, the grey level against the mean of its two neighbours in
// the row. On a flat area with sensor noise of deviation sigma this is about
// sigma (0.98 sigma for Gaussian noise); a smooth gradient adds nothing, and
// an edge or fine texture in the tile adds to it. So the flattest tiles of a
// neighbourhood tell its noise, and the flattest quarter of the frame's
// tiles tell the frame's.
#pragma once

#include <cstdint>
#include <vector>

#include "core/row_kernels.h"
#include "detect/grey_plane.h"

namespace ostrel {

// Noise levels are kept in sixteenths of a grey level.
inline constexpr int noiseUnitsPerLevel = 16;

struct NoiseGrid {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint16_t> level;  // each tile's mean, in sixteenths of a grey level
  std::vector<std::uint32_t> sums;   // one tile row's sums while they are taken
  std::vector<std::uint32_t> histogram;

  std::uint16_t at(int tx, int ty) const {
    return level[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(tx)];
  }
};

// Fills `noise` for `grey` from every fourth row of each tile (its third
// and seventh; a tile under three rows high reads its last). The first and the
// last column, which lack a neighbour, are left out; a tile with no pixel
// left reads 0. The rows run in SSE2 with every vector set.
void estimateNoise(const GreyImage &grey, NoiseGrid &noise,
                   RowKernels kernels = fastestRowKernels());

// The frame's noise, in grey levels (the deviation of one pixel): from the
// lower quartile of the tiles' levels (most tiles of a frame are flat
// enough, and the quartile leaves out the edges and textures of the rest).
// `noise.histogram` is its scratch.
double frameNoiseLevel(NoiseGrid &noise);

}  // namespace ostrel
