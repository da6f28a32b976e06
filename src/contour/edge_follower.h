// The edge follower of the contour search: from a vertex of the contour (the
// anchor) it explores the set pixels of the trace buffer that continue nearly
// straight runs seen from the anchor, marking the pixels it consumes, and
// hands back where the runs end (the next vertices) and which pending
// vertices it touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/angles.h"
#include "core/records.h"

namespace ostrel {

// Angles of the follower: the library's rounded pi and its relatives.
constexpr double followerPi = roundedPi;
constexpr double followerHalfPi = roundedHalfPi;
constexpr double followerTwoPi = roundedTwoPi;

// A pixel whose visit has begun and not yet ended: the follower keeps these
// on a stack of its own instead of nesting calls, since a chain can be as
// long as width + height pixels and a host thread's stack may be small.
struct FollowFrame {
  std::int32_t x;  // the pixel being visited
  std::int32_t y;
  std::int32_t state;     // its sector code (9 for a state that allows nothing)
  std::uint32_t pending;  // neighbours still to look at, one bit each in visiting order
  std::size_t offset;     // the pixel's index in the trace buffer
  double low;             // the window its neighbours are tested against
  double high;
};
using FollowStack = std::vector<FollowFrame>;

// Explores, depth first, every pixel reachable from `current` along nearly
// straight runs seen from `anchor`, consuming the pixels it enters. Edge
// pixels where a run ends go to `frontier`; pending vertices (mark 2) met
// more than 3 pixels from the anchor go to `contacts`. The stack is the
// caller's, so that a search that explores many vertices allocates it once.
void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width,
                FollowStack &stack);

}  // namespace ostrel
