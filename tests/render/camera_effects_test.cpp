#include "camera_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixtures.h"

namespace ostrel::render {
namespace {

using testing::flat;
using testing::stats;

// Noise enters before the tone curve: a curve that lifts the shadows lifts
// their noise by its slope there (gamma 0.5 at level 30: slope 1.46).
TEST(CameraChain, ToneCurveActsOnTheNoisySignal) {
  Image image = flat(200, 200, 30.0f);
  CameraEffects c;
  c.noise = noiseWithSigmaAt(30.0, 4.0, 0.3, 3);
  c.gamma = 0.5;
  applyCamera(image, c);
  const double slope = 0.5 * std::pow(30.0 / 255.0, -0.5);
  const testing::Stats s = stats(image, 0, 0, 200, 200);
  EXPECT_NEAR(s.sigma, 4.0 * slope, 0.05 * 4.0 * slope);
  EXPECT_NEAR(s.mean, 255.0 * std::sqrt(30.0 / 255.0), 0.5);
}

// Blur comes before the noise: the noise of neighbouring pixels stays
// independent even under a strong blur.
TEST(CameraChain, NoiseIsNotBlurred) {
  Image image = flat(200, 200, 100.0f);
  CameraEffects c;
  c.defocusSigma = 3.0;
  c.motionLength = 9.0;
  c.noise = {0.0, 4.0, 8};
  applyCamera(image, c);
  double sum = 0.0, sum2 = 0.0;
  long n = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x + 1 < 200; ++x) {
      const double a = image.at(x, y, 0) - 100.0, b = image.at(x + 1, y, 0) - 100.0;
      sum += a * b, sum2 += a * a, ++n;
    }
  }
  EXPECT_LT(std::abs(sum / sum2), 0.05);
  EXPECT_NEAR(std::sqrt(sum2 / n), 4.0, 0.15);
}

// The byte version rounds once, at the end.
TEST(CameraChain, ByteFrameRoundsOnce) {
  Frame frame(8, 1, grey(100));
  CameraEffects c;
  c.gamma = 2.0;
  c.gain = 1.004;  // 100.4: rounding after the gain alone would give 100, then 39
  applyCamera(frame, c);
  EXPECT_EQ(frame.at(3, 0).r, static_cast<int>(std::lround(255.0 * std::pow(100.4 / 255.0, 2))));
}

}  // namespace
}  // namespace ostrel::render
