#include "contour/follower_angles.h"

#include <array>
#include <cmath>
#include <limits>

#include "api/portable_math.h"

namespace ostrel {

namespace {

// Offsets up to 63 pixels from the anchor each way; squared distances up to
// 64^2. A slot holds NaN until its value is first computed (neither angle
// is ever NaN for these arguments).
constexpr int reach = 63;
constexpr int side = 2 * reach + 1;
constexpr std::int64_t largestSquared = 4096;
constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

template <std::size_t n>
std::array<double, n> unknownSlots() {
  std::array<double, n> slots;
  slots.fill(unknown);
  return slots;
}

double directAtan(int dx, int dy) {
  return portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
}

double directHalfWidth(double radius, std::int64_t squared) {
  return portableAsin(radius / std::sqrt(static_cast<double>(squared)));
}

}  // namespace

double offsetAtan(int dx, int dy) {
  if (dx < -reach || dx > reach || dy < -reach || dy > reach) return directAtan(dx, dy);
  static std::array<double, side *side> slots = unknownSlots<side * side>();
  double &slot = slots[static_cast<std::size_t>((dy + reach) * side + (dx + reach))];
  if (std::isnan(slot)) slot = directAtan(dx, dy);
  return slot;
}

double windowHalfWidth(double radius, std::int64_t squared) {
  // The follower uses one radius; a table per radius would be needed for
  // more, so other radii are computed every time.
  constexpr double tabledRadius = 2.0;
  if (radius != tabledRadius || squared > largestSquared) return directHalfWidth(radius, squared);
  static std::array<double, largestSquared + 1> slots = unknownSlots<largestSquared + 1>();
  double &slot = slots[static_cast<std::size_t>(squared)];
  if (std::isnan(slot)) slot = directHalfWidth(radius, squared);
  return slot;
}

}  // namespace ostrel
