#include "optics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effect_fixtures.h"

namespace ostrel::render {
namespace {

using testing::point;
using testing::spread;

struct Motion {
  double length, angleDeg;
};

class MotionBlur : public ::testing::TestWithParam<Motion> {};

// A point becomes a segment: its light keeps its mass and centre, lies along
// the stated direction, has the variance of a uniform segment of the stated
// length (L^2 / 12, plus at most a pixel's own twelfth) and hardly any width.
TEST_P(MotionBlur, SpreadsAPointOverTheStatedSegment) {
  const Motion m = GetParam();
  Image image = point(61, 61, 30, 30);
  applyMotionBlur(image, m.length, m.angleDeg);
  const testing::Spread s = spread(image);
  EXPECT_NEAR(s.mass, 1.0, 1e-5);
  EXPECT_NEAR(s.x, 30.0, 1e-4);
  EXPECT_NEAR(s.y, 30.0, 1e-4);
  const double a = m.angleDeg * std::numbers::pi / 180.0, c = std::cos(a), sn = std::sin(a);
  const double along = s.xx * c * c + 2 * s.xy * c * sn + s.yy * sn * sn;
  const double across = s.xx * sn * sn - 2 * s.xy * c * sn + s.yy * c * c;
  EXPECT_NEAR(std::sqrt(12.0 * along), m.length, 0.5 + 0.02 * m.length);
  EXPECT_LT(std::sqrt(std::max(across, 0.0)), 0.5);
  // Nothing beyond the segment's ends (a pixel's reach aside).
  for (int y = 0; y < 61; ++y) {
    for (int x = 0; x < 61; ++x) {
      const double dx = x - 30, dy = y - 30;
      if (std::abs(dx * c + dy * sn) > m.length / 2 + 1.5) {
        ASSERT_EQ(image.at(x, y, 0), 0.0f) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LengthsAndAngles, MotionBlur,
                         ::testing::Values(Motion{21, 0}, Motion{21, 30}, Motion{21, 90},
                                           Motion{15, 135}, Motion{9, 200}, Motion{5, 45},
                                           Motion{12.5, -63}));

// Gaussian defocus: the deviation of a point's spread is sigma in x and y.
TEST(GaussianBlur, SpreadsAPointWithTheStatedDeviation) {
  for (const double sigma : {1.0, 2.5, 5.0}) {
    Image image = point(61, 61, 30, 30);
    applyGaussianBlur(image, sigma);
    const testing::Spread s = spread(image);
    EXPECT_NEAR(s.mass, 1.0, 1e-5);
    EXPECT_NEAR(std::sqrt(s.xx), sigma, 0.02 * sigma);
    EXPECT_NEAR(std::sqrt(s.yy), sigma, 0.02 * sigma);
    EXPECT_NEAR(s.xy, 0.0, 1e-6);
  }
}

// Disc defocus: a point becomes a flat disc of the stated radius: the same
// level everywhere a pixel inside, about 1 / (pi r^2), and nothing a pixel
// outside.
TEST(DiscDefocus, SpreadsAPointOverAFlatDisc) {
  for (const double radius : {3.0, 5.5, 8.0}) {
    Image image = point(41, 41, 20, 20);
    applyDefocusDisc(image, radius);
    EXPECT_NEAR(spread(image).mass, 1.0, 1e-5);
    const double level = image.at(20, 20, 0);
    EXPECT_NEAR(level, 1.0 / (std::numbers::pi * radius * radius), 0.03 * level);
    for (int y = 0; y < 41; ++y) {
      for (int x = 0; x < 41; ++x) {
        const double d = std::hypot(x - 20, y - 20);
        const double v = image.at(x, y, 0);
        if (d <= radius - 1) {
          ASSERT_NEAR(v, level, 1e-6) << x << "," << y;
        }
        if (d >= radius + 1) {
          ASSERT_EQ(v, 0.0) << x << "," << y;
        }
      }
    }
  }
}

// The frame's edges repeat outward: a flat frame stays flat under every
// kernel, up to its borders.
TEST(Convolve, FlatFramesStayFlat) {
  for (const Kernel &k : {motionKernel(21, 33), discKernel(6), gaussianKernel1D(5, false)}) {
    Image image(50, 30, 90.0f);
    convolve(image, k);
    for (float v : image.values) ASSERT_NEAR(v, 90.0f, 1e-3);
  }
}

// The row-at-a-time convolution against the plain sum over taps with the
// coordinates clamped, on random frames and kernels that reach past every edge.
TEST(Convolve, MatchesTheStraightforwardSum) {
  Random random(4);
  for (int trial = 0; trial < 6; ++trial) {
    const int w = 20 + static_cast<int>(random.uniform(0, 30)),
              h = 15 + static_cast<int>(random.uniform(0, 20));
    Image image(w, h);
    for (float &v : image.values) v = static_cast<float>(random.uniform(0, 255));
    const Kernel k = trial % 2 ? motionKernel(random.uniform(3, 40), random.uniform(0, 360))
                               : discKernel(random.uniform(1, 9));
    Image fast = image;
    convolve(fast, k);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          double sum = 0.0;
          for (const Tap &t : k) {
            sum += t.weight *
                   image.at(std::clamp(x + t.dx, 0, w - 1), std::clamp(y + t.dy, 0, h - 1), c);
          }
          ASSERT_NEAR(fast.at(x, y, c), sum, 1e-3) << trial << " " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::render
