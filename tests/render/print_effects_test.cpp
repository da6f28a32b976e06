#include "print_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render.h"

namespace ostrel::render {
namespace {

// Seen from far, the halftone screen is the grey it prints: its dots cover
// (1 - level) / (1 - ink) of the sheet; every sample is ink or paper.
TEST(Halftone, AveragesToTheLevelItPrints) {
  const double ink = 0.06;
  for (const double angle : {0.0, 45.0, 15.0}) {
    const Halftone screen{40.0, angle};
    for (const double level : {0.03, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95}) {
      Random random(17);
      double sum = 0.0;
      const int n = 100000;
      for (int i = 0; i < n; ++i) {
        const double v = halftoneLevel(screen, random.uniform(), random.uniform(), level, ink);
        ASSERT_TRUE(v == ink || v == 1.0) << v;
        sum += v;
      }
      EXPECT_NEAR(sum / n, std::max(level, ink), 0.01) << level << " at " << angle;
    }
  }
}

// The texture multiplies reflectance within its stated band, averages to 1,
// does vary, and is fixed by its seed.
TEST(PaperTexture, StaysWithinItsAmplitudeAndAveragesToOne) {
  const PaperTexture texture{0.04, 60.0, 3};
  double sum = 0.0, sum2 = 0.0;
  const int n = 400;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double f = paperFactor(texture, -0.5 + 2.0 * i / n, -0.5 + 2.0 * j / n);
      ASSERT_GE(f, 0.98);
      ASSERT_LE(f, 1.02);
      sum += f, sum2 += f * f;
    }
  }
  const double mean = sum / (n * n);
  EXPECT_NEAR(mean, 1.0, 0.002);
  EXPECT_GT(std::sqrt(sum2 / (n * n) - mean * mean), 0.002);
  EXPECT_EQ(paperFactor(texture, 0.3, 0.7), paperFactor(texture, 0.3, 0.7));
  EXPECT_NE(paperFactor(texture, 0.3, 0.7), paperFactor({0.04, 60.0, 4}, 0.3, 0.7));
  EXPECT_EQ(paperFactor({0.0, 60.0, 3}, 0.3, 0.7), 1.0);
}

}  // namespace
}  // namespace ostrel::render
