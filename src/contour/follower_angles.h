// The two angles the edge follower computes at every step, kept in tables
// once computed: both are pure functions of small integers (the offset from
// the anchor, the squared distance to it), and the follower asks for the
// same few again and again, most of all in dense edge maps. Outside the
// tables they are computed on every call; the results are the same bits
// either way. The lookups are inline: the follower makes one or two for
// nearly every pixel it looks at.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

namespace follower_tables {

// Offsets up to 255 pixels from the anchor each way, squared distances up to
// 2^16. The arc tangent is odd (it is evaluated on the magnitude and given
// the sign back), so one quadrant serves all four. A slot holds 0 until its
// value is first computed: both angles are positive here, except the arc
// tangent of 0, which is recomputed (at no cost) every time.
constexpr int reach = 255;
constexpr std::int64_t largestSquared = 65536;
constexpr double tabledRadius = 2.0;

extern double atanSlots[reach + 1][reach + 1];
extern double halfWidthSlots[largestSquared + 1];

double computeAtan(int dx, int dy);
double computeHalfWidth(double radius, std::int64_t squared);

}  // namespace follower_tables

// portableAtan(dy / dx), the direction of the offset (dx, dy) up to a half
// turn; dx must not be 0.
inline double offsetAtan(int dx, int dy) {
  using namespace follower_tables;
  const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax > reach || ay > reach) return computeAtan(dx, dy);
  double &slot = atanSlots[ay][ax];
  if (slot == 0.0) slot = computeAtan(ax, ay);
  return (dx < 0) != (dy < 0) ? -slot : slot;
}

// portableAsin(radius / sqrt(squared)): half the opening of the window that
// keeps a run within `radius` of its direction at that distance. `squared`
// must exceed radius^2.
inline double windowHalfWidth(double radius, std::int64_t squared) {
  using namespace follower_tables;
  // The follower uses one radius; other radii are computed every time.
  if (radius != tabledRadius || squared > largestSquared) return computeHalfWidth(radius, squared);
  double &slot = halfWidthSlots[static_cast<std::size_t>(squared)];
  if (slot == 0.0) slot = computeHalfWidth(radius, squared);
  return slot;
}

}  // namespace ostrel
