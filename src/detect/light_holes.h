// The holes of the dark regions: light regions (4-connected, the complement
// of the dark regions' 8-connection) that do not reach the frame's border,
// found from the gaps between the dark runs row by row, joined with a
// union-find, each with its extent, its area and its first pixel in raster
// order. A marker's ring encloses its inner square: when an occluder joins
// the ring to a large dark background, the ring's own outline is lost in the
// background's, but the inner square is still a hole.
#pragma once

#include <cstdint>
#include <vector>

#include "detect/dark_regions.h"

namespace ostrel {

struct LightRun {
  std::int32_t y, x0, x1;  // x1 inclusive
  std::int32_t parent;     // union-find; a root is its region's first run
};

struct Hole {
  std::int32_t startX, startY;  // first pixel in raster order
  std::int32_t minX, minY, maxX, maxY;
  std::int64_t area;
};

struct LightRegion {
  Hole extent;
  bool open;  // it reaches the frame's border: no hole
};

struct LightHoles {
  std::vector<LightRun> runs;
  std::vector<std::int32_t> rowStart;  // runs of row y: [rowStart[y], rowStart[y + 1])
  std::vector<std::int32_t> label;     // light region of each run
  std::vector<LightRegion> regions;    // every light region, in raster order
  std::vector<Hole> holes;             // the closed ones
};

// The holes between the dark runs of `dark` (a frame `width` x `height`).
void findLightHoles(const DarkRegions &dark, int width, int height, LightHoles &out);

// The dark region round a hole: the one its first pixel's left neighbour
// belongs to.
std::int32_t enclosingRegion(const DarkRegions &dark, const Hole &hole);

}  // namespace ostrel
