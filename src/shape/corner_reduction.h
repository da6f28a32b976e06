#pragma once

#include "core/records.h"

namespace ostrel {

// Keeps the n vertices of the closed loop with the sharpest turns, in loop
// order; leaves the list alone when it has n points or fewer.
void reduceCorners(PointList &points, int n);

// Gives back the scratch memory that reduceCorners keeps from call to call;
// finishOstrel calls it, so that nothing stays allocated after it.
void releaseCornerScratch();

}  // namespace ostrel
