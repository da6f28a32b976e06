#include "sensor_noise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixtures.h"

namespace ostrel::render {
namespace {

using testing::flat;
using testing::stats;

// On flat frames the measured deviation is sqrt(shot * level + read^2):
// shot noise grows with the signal, read noise stays; the mean stays.
TEST(SensorNoise, DeviationFollowsTheSignal) {
  const SensorNoise noise{0.5, 2.0, 11};
  for (const float level : {5.0f, 30.0f, 120.0f, 220.0f}) {
    Image image = flat(200, 200, level);
    applySensorNoise(image, noise);
    const testing::Stats s = stats(image, 0, 0, 200, 200);
    const double expected = std::sqrt(0.5 * level + 4.0);
    EXPECT_NEAR(s.sigma, expected, 0.03 * expected) << level;
    EXPECT_NEAR(s.mean, level, 0.05) << level;
  }
}

TEST(SensorNoise, NoiseWithSigmaAtHitsTheDeviationAtThatLevel) {
  for (const double level : {25.0, 45.0, 200.0}) {
    for (const double sigma : {3.0, 8.0}) {
      const SensorNoise n = noiseWithSigmaAt(level, sigma, 0.3);
      EXPECT_NEAR(noiseSigma(n, level), sigma, 1e-12);
      EXPECT_NEAR(n.read * n.read, 0.3 * sigma * sigma, 1e-12);
      // Darker pixels are less noisy, but never below the read noise.
      EXPECT_LT(noiseSigma(n, level / 2), sigma);
      EXPECT_NEAR(noiseSigma(n, 0.0), n.read, 1e-12);
    }
  }
}

TEST(SensorNoise, SameSeedSameFrameOtherSeedOtherFrame) {
  Image a = flat(64, 48, 100.0f), b = a, c = a;
  applySensorNoise(a, {0.2, 3.0, 5});
  applySensorNoise(b, {0.2, 3.0, 5});
  applySensorNoise(c, {0.2, 3.0, 6});
  EXPECT_EQ(a.values, b.values);
  EXPECT_NE(a.values, c.values);
}

// Gain after the readout multiplies signal and noise alike.
TEST(SensorNoise, GainAmplifiesTheNoise) {
  Image image = flat(200, 200, 30.0f);
  applySensorNoise(image, noiseWithSigmaAt(30.0, 3.0, 0.3, 9));
  applyGain(image, 4.0);
  const testing::Stats s = stats(image, 0, 0, 200, 200);
  EXPECT_NEAR(s.mean, 120.0, 0.2);
  EXPECT_NEAR(s.sigma, 12.0, 0.36);
}

}  // namespace
}  // namespace ostrel::render
