// The edge detector takes its directions from the C library's arc tangent,
// whose last bit differs between platforms. That can never change a
// neighbour choice: over every gradient a frame can produce, the angle stays
// far more than a few ulps away from each sector bound.
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"

namespace {

TEST(GradientDirection, KeepsClearOfEverySectorBound) {
  const double bounds[] = {22.5, 67.5, 112.5, 157.5};
  constexpr int largest = 4 * 255;  // |gx|, |gy| of a Sobel kernel on bytes
  double closest = 1.0;
  for (int gx = -largest; gx <= largest; ++gx) {
    if (gx == 0) continue;
    for (int gy = -largest; gy <= largest; ++gy) {
      const double fx = gx, fy = gy;
      double a = std::atan(fy / fx) * ostrel::edgeDegreesPerRadian;
      if (gx < 0 && gy > 0) a = 180 - std::atan(fy / (-fx)) * ostrel::edgeDegreesPerRadian;
      if (gy < 0 && gx > 0) a = 180 - std::atan((-fy) / fx) * ostrel::edgeDegreesPerRadian;
      for (double bound : bounds) closest = std::min(closest, std::fabs(a - bound) / bound);
    }
  }
  // A relative distance of 1e-9 is millions of ulps.
  EXPECT_GT(closest, 1e-9);
}

}  // namespace
