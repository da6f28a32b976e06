// A corner list turned the straightforward way: a new list, each entry
// fetched from where it comes from. The library turns its lists in place
// (rotatePointsInPlace of marker/corner_match.h); this checks it.
#pragma once

#include "core/records.h"

namespace ostrel::reference {

// A copy of `source` in which entry j sits at index (j + offset) mod n.
PointList rotatePoints(const PointList &source, int offset);

}  // namespace ostrel::reference
