#include "contour/follower_angles.h"

#include <cmath>
#include <cstddef>

#include "api/portable_math.h"

namespace ostrel {

namespace {

// Offsets up to 255 pixels from the anchor each way, squared distances up to
// 2^16. The arc tangent is odd (it is evaluated on the magnitude and given
// the sign back), so one quadrant serves all four. A slot holds 0 until its
// value is first computed: both angles are positive here, except the arc
// tangent of 0, which is recomputed (at no cost) every time.
constexpr int reach = 255;
constexpr std::int64_t largestSquared = 65536;

double directAtan(int dx, int dy) {
  return portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
}

double directHalfWidth(double radius, std::int64_t squared) {
  return portableAsin(radius / std::sqrt(static_cast<double>(squared)));
}

double atanSlots[reach + 1][reach + 1];
double halfWidthSlots[largestSquared + 1];

}  // namespace

double offsetAtan(int dx, int dy) {
  const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax > reach || ay > reach) return directAtan(dx, dy);
  double &slot = atanSlots[ay][ax];
  if (slot == 0.0) slot = directAtan(ax, ay);
  return (dx < 0) != (dy < 0) ? -slot : slot;
}

double windowHalfWidth(double radius, std::int64_t squared) {
  // The follower uses one radius; other radii are computed every time.
  constexpr double tabledRadius = 2.0;
  if (radius != tabledRadius || squared > largestSquared) return directHalfWidth(radius, squared);
  double &slot = halfWidthSlots[static_cast<std::size_t>(squared)];
  if (slot == 0.0) slot = directHalfWidth(radius, squared);
  return slot;
}

}  // namespace ostrel
