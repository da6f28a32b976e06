#include "contour/follower_angles.h"

#include <cmath>

#include "core/portable_math.h"

namespace ostrel {

namespace {

// Squared distances at or below radius^2 never reach the lookup; their slots
// hold 0.
void fill(FollowerTables &t) {
  for (int dy = 0; dy <= FollowerTables::reach; ++dy) {
    t.atan[dy][0] = 0.0;
    for (int dx = 1; dx <= FollowerTables::reach; ++dx) t.atan[dy][dx] = computeOffsetAtan(dx, dy);
  }
  const double r = FollowerTables::tabledRadius;
  for (std::int64_t s = 0; s <= FollowerTables::largestSquared; ++s)
    t.halfWidth[s] = static_cast<double>(s) > r * r ? computeHalfWidth(r, s) : 0.0;
}

// Storage for the one set of tables, written only while the initialisation
// of `built` below runs, which the language runs once even when threads race
// to it.
FollowerTables storage;

}  // namespace

const FollowerTables &followerTables() {
  static const bool built = (fill(storage), true);
  (void)built;
  return storage;
}

double computeOffsetAtan(int dx, int dy) {
  return portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
}

double computeHalfWidth(double radius, std::int64_t squared) {
  return portableAsin(radius / std::sqrt(static_cast<double>(squared)));
}

}  // namespace ostrel
