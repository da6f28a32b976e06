#pragma once

#include "core/records.h"

namespace ostrel {

// Replaces `second` with, for each entry of `first`, the nearest entry of
// `second`; lists of different lengths are left alone.
void matchCorners(const PointList &first, PointList &second);

// Gives back the list that matchCorners keeps from call to call; finishOstrel
// calls it, so that nothing stays allocated after it.
void releaseMatchScratch();

// A copy of `source` in which entry j sits at index (j + offset) mod n.
PointList rotatePoints(const PointList &source, int offset);

// rotatePoints in place, without allocating.
void rotatePointsInPlace(PointList &points, int offset);

}  // namespace ostrel
