// A closed contour loop reduced to its n corners: the vertices where it
// turns most sharply, in loop order.
#pragma once

#include <vector>

#include "core/records.h"

namespace ostrel {

// Lists the reduction works in, kept by the caller from call to call so that
// a warm frame allocates nothing; they grow to the longest loop reduced.
struct CornerScratch {
  std::vector<double> scores;
  std::vector<bool> marked;
  PointList corners;
};

// Keeps the n vertices of the closed loop with the sharpest turns, in loop
// order; leaves the list alone when it has n points or fewer.
void reduceCorners(PointList &points, int n, CornerScratch &scratch);

}  // namespace ostrel
