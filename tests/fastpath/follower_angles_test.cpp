// The follower's angle tables give the same bits as computing each angle,
// on first use and after, inside the tables and beyond them.
#include "contour/follower_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "api/portable_math.h"

namespace ostrel {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FollowerAngles, OffsetAtanEqualsComputedAngle) {
  for (int round = 0; round < 2; ++round) {
    for (int dy = -80; dy <= 80; ++dy) {
      for (int dx = -80; dx <= 80; ++dx) {
        if (dx == 0) continue;
        const double expected = portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
        ASSERT_TRUE(sameBits(offsetAtan(dx, dy), expected)) << dx << ", " << dy;
      }
    }
  }
}

TEST(FollowerAngles, WindowHalfWidthEqualsComputedAngle) {
  for (int round = 0; round < 2; ++round) {
    for (std::int64_t squared = 5; squared <= 5000; ++squared) {
      for (double radius : {2.0, 1.5}) {
        const double expected = portableAsin(radius / std::sqrt(static_cast<double>(squared)));
        ASSERT_TRUE(sameBits(windowHalfWidth(radius, squared), expected)) << squared;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
