// The follower's angle tables give the same bits as computing each angle,
// on first use and after, inside the tables and beyond them.
#include "contour/follower_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/portable_math.h"

namespace ostrel {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every offset near the anchor, and farther ones up to and past the table's
// edge at 255.
std::vector<int> offsets() {
  std::vector<int> v;
  for (int d = -70; d <= 70; ++d) v.push_back(d);
  for (int d : {71, 100, 127, 128, 199, 253, 254, 255, 256, 257, 300, 1000, 65535}) {
    v.push_back(d);
    v.push_back(-d);
  }
  return v;
}

TEST(FollowerAngles, OffsetAtanEqualsComputedAngle) {
  const std::vector<int> all = offsets();
  for (int round = 0; round < 2; ++round) {
    for (int dy : all) {
      for (int dx : all) {
        if (dx == 0) continue;
        const double expected = portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
        ASSERT_TRUE(sameBits(offsetAtan(followerTables(), dx, dy), expected)) << dx << ", " << dy;
      }
    }
  }
}

TEST(FollowerAngles, WindowHalfWidthEqualsComputedAngle) {
  for (int round = 0; round < 2; ++round) {
    for (std::int64_t squared = 5; squared <= 70000; squared += squared < 5000 ? 1 : 13) {
      if (squared > 65520 && squared < 65550) continue;  // all of these below
      for (double radius : {2.0, 1.5}) {
        const double expected = portableAsin(radius / std::sqrt(static_cast<double>(squared)));
        ASSERT_TRUE(sameBits(windowHalfWidth(followerTables(), radius, squared), expected))
            << squared;
      }
    }
    for (std::int64_t squared = 65520; squared <= 65550; ++squared) {
      const double expected = portableAsin(2.0 / std::sqrt(static_cast<double>(squared)));
      ASSERT_TRUE(sameBits(windowHalfWidth(followerTables(), 2.0, squared), expected)) << squared;
    }
  }
}

}  // namespace
}  // namespace ostrel
