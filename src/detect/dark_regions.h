// The dark regions of the thresholded frame: runs of dark pixels row by row,
// joined into 8-connected regions with a union-find over the runs, and for
// each region its extent, its area and its first pixel in raster order (the
// top-left one, where tracing its outline starts).
#pragma once

#include <cstdint>
#include <vector>

#include "detect/tile_threshold.h"

namespace ostrel {

struct DarkRun {
  std::int32_t y, x0, x1;  // x1 inclusive
  std::int32_t parent;     // union-find; a root is the region's first run
};

struct DarkRegion {
  std::int32_t startX, startY;  // first pixel in raster order
  std::int32_t minX, minY, maxX, maxY;
  std::int64_t area;
};

struct DarkRegions {
  std::vector<DarkRun> runs;
  std::vector<std::int32_t> rowStart;  // runs of row y: [rowStart[y], rowStart[y + 1])
  std::vector<std::int32_t> label;     // region of each run
  std::vector<DarkRegion> regions;     // in raster order of their first pixel
  std::vector<std::uint64_t> rowBits;  // one row's dark pixels, bit x % 64 of word x / 64
};

// Finds the dark regions of `grey` under `tiles`; the dark pixels are marked
// in SSE2 with every vector set.
void findDarkRegions(const GreyImage &grey, const TileThresholds &tiles, DarkRegions &out,
                     RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
