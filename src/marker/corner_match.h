// The corners of two shapes found one inside the other (the marker's outer
// and inner outlines) paired up: each corner of the first with the nearest
// corner of the second; and a corner list turned to start at another corner.
#pragma once

#include "core/records.h"

namespace ostrel {

// Replaces `second` with, for each entry of `first`, the nearest entry of
// `second`; lists of different lengths are left alone. `matched` is where
// the new list is built; the caller keeps it from call to call, so that a
// warm frame allocates nothing.
void matchCorners(const PointList &first, PointList &second, PointList &matched);

// Turns the list in place, without allocating: entry j moves to index
// (j + offset) mod n.
void rotatePointsInPlace(PointList &points, int offset);

}  // namespace ostrel
