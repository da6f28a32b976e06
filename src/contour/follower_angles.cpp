#include "contour/follower_angles.h"

#include <cmath>

#include "core/portable_math.h"

namespace ostrel::follower_tables {

double atanSlots[reach + 1][reach + 1];
double halfWidthSlots[largestSquared + 1];

double computeAtan(int dx, int dy) {
  return portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
}

double computeHalfWidth(double radius, std::int64_t squared) {
  return portableAsin(radius / std::sqrt(static_cast<double>(squared)));
}

}  // namespace ostrel::follower_tables
