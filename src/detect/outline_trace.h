// The outer outline of one dark region: the chain of its boundary pixels,
// followed clockwise on the image from its first pixel with the 8-neighbour
// rule the regions were joined by.
#pragma once

#include <cstdint>
#include <vector>

#include "detect/dark_regions.h"

namespace ostrel {

struct OutlinePixel {
  std::int32_t x, y;
};

// Traces the region that starts at (startX, startY); beyond the frame's
// border counts as light, so a region the border cuts is traced along the
// border's pixels. Gives up (false)
// after `maxSteps` steps: a region whose outline is that long is not a
// convex quadrilateral. `steps` receives the steps taken either way.
bool traceOutline(const GreyImage &grey, const TileThresholds &tiles, int startX, int startY,
                  std::size_t maxSteps, std::vector<OutlinePixel> &outline, std::int64_t &steps);

// The outline of a light region (4-connected, as the holes of the dark
// regions are: light_holes.h), followed clockwise on the image from its
// first pixel in raster order, with the 4-neighbour rule. The same
// limits and counts as traceOutline.
bool traceLightOutline(const GreyImage &grey, const TileThresholds &tiles, int startX, int startY,
                       std::size_t maxSteps, std::vector<OutlinePixel> &outline,
                       std::int64_t &steps);

}  // namespace ostrel
