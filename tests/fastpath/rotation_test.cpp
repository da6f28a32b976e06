// The in-place rotation of a corner list against the copying one.
#include <gtest/gtest.h>

#include "marker/corner_match.h"
#include "reference/corner_rotation.h"

namespace ostrel {
namespace {

TEST(RotatePointsInPlace, EqualsRotatePointsForEveryOffset) {
  for (std::uint32_t n = 0; n <= 9; ++n) {
    PointList source;
    for (std::uint32_t i = 0; i < n; ++i) source.push_back(makePoint(i * 3 + 1, 100 - i));
    for (int offset :
         {-2147483647 - 1, -1000001, -20, -9, -5, -4, -1, 0, 1, 3, 4, 7, 13, 1000003, 2147483647}) {
      PointList rotated = source;
      rotatePointsInPlace(rotated, offset);
      EXPECT_EQ(rotated, reference::rotatePoints(source, offset))
          << "n " << n << " offset " << offset;
    }
  }
}

}  // namespace
}  // namespace ostrel
