// The two angles the edge follower computes at every step, read from tables:
// both are pure functions of small integers (the offset from the anchor, the
// squared distance to it), and the follower asks for the same few again and
// again, most of all in dense edge maps. Outside the tables they are
// computed on every call; the results are the same bits either way.
//
// The tables never change once built. They are built completely the first
// time a follower asks for them (thread-safely, once per process) and then
// shared by every detector; the lookups are inline, since the follower makes
// one or two for nearly every pixel it looks at.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

struct FollowerTables {
  // Offsets up to 255 pixels from the anchor each way, squared distances up
  // to 2^16. The arc tangent is odd (it is evaluated on the magnitude and
  // given the sign back), so one quadrant serves all four.
  static constexpr int reach = 255;
  static constexpr std::int64_t largestSquared = 65536;
  static constexpr double tabledRadius = 2.0;

  double atan[reach + 1][reach + 1];     // [dy][dx]: portableAtan(dy / dx), dx > 0
  double halfWidth[largestSquared + 1];  // portableAsin(tabledRadius / sqrt(squared))
};

// The process's tables, built on the first call.
const FollowerTables &followerTables();

// The same values computed on the spot.
double computeOffsetAtan(int dx, int dy);
double computeHalfWidth(double radius, std::int64_t squared);

// portableAtan(dy / dx), the direction of the offset (dx, dy) up to a half
// turn; dx must not be 0.
inline double offsetAtan(const FollowerTables &t, int dx, int dy) {
  const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax > FollowerTables::reach || ay > FollowerTables::reach) return computeOffsetAtan(dx, dy);
  const double a = t.atan[ay][ax];
  return (dx < 0) != (dy < 0) ? -a : a;
}

// portableAsin(radius / sqrt(squared)): half the opening of the window that
// keeps a run within `radius` of its direction at that distance. `squared`
// must exceed radius^2.
inline double windowHalfWidth(const FollowerTables &t, double radius, std::int64_t squared) {
  // The follower uses one radius; other radii are computed every time.
  if (radius != FollowerTables::tabledRadius || squared > FollowerTables::largestSquared)
    return computeHalfWidth(radius, squared);
  return t.halfWidth[static_cast<std::size_t>(squared)];
}

}  // namespace ostrel
