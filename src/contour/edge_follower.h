#pragma once

#include "api/records.h"

namespace ostrel {

// Angles of the follower, with pi taken as 3.1416.
constexpr double followerPi = 3.1416;
constexpr double followerHalfPi = 1.5708;
constexpr double followerTwoPi = 6.2832;

// Explores, depth first, every pixel reachable from `current` along nearly
// straight runs seen from `anchor`, consuming the pixels it enters. Edge
// pixels where a run ends go to `frontier`; pending vertices (mark 2) met
// more than 3 pixels from the anchor go to `contacts`.
void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width);

}  // namespace ostrel
