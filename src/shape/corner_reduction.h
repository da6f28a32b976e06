#pragma once

#include "api/records.h"

namespace ostrel {

// Keeps the n vertices of the closed loop with the sharpest turns, in loop
// order; leaves the list alone when it has n points or fewer.
void reduceCorners(PointList &points, int n);

}  // namespace ostrel
