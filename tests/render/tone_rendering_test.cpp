#include "tone_rendering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixtures.h"

namespace ostrel::render {
namespace {

using testing::flat;

// A 256-pixel ramp: pixel x holds level x on every channel.
Image ramp() {
  Image image(256, 1);
  for (int x = 0; x < 256; ++x) {
    for (int c = 0; c < 3; ++c) image.values[image.index(x, 0) + c] = static_cast<float>(x);
  }
  return image;
}

class PowerLaw : public ::testing::TestWithParam<double> {};

// The ramp comes out as 255 (x / 255)^gamma, and the inverse power brings it back.
TEST_P(PowerLaw, MapsTheRampByTheFormulaAndInverts) {
  const double gamma = GetParam();
  Image image = ramp();
  applyPowerLaw(image, gamma);
  for (int x = 0; x < 256; ++x) {
    EXPECT_NEAR(image.at(x, 0, 0), 255.0 * std::pow(x / 255.0, gamma), 1e-3) << x;
  }
  // Mid grey 128 lands where a camera with this curve puts it: below for
  // gamma > 1, above for gamma < 1.
  EXPECT_EQ(image.at(128, 0, 1) < 128.0f, gamma > 1.0);
  // Between whole levels the curve is interpolated from sixteenth steps:
  // within 0.004 of a level.
  applyPowerLaw(image, 1.0 / gamma);
  for (int x = 0; x < 256; ++x) EXPECT_NEAR(image.at(x, 0, 2), x, 0.005) << x;
  Image half(255, 1);
  for (int x = 0; x < 255; ++x) half.values[half.index(x, 0)] = x + 0.53f;
  applyPowerLaw(half, gamma);
  for (int x = 0; x < 255; ++x) {
    EXPECT_NEAR(half.at(x, 0, 0), 255.0 * std::pow((x + 0.53) / 255.0, gamma), 0.005) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Gammas, PowerLaw, ::testing::Values(0.4, 0.5, 2.0, 2.5));

// The S-curve keeps black, white and the pivot, rises throughout, darkens
// below the pivot and lightens above it, with slope 1 + strength at the pivot.
TEST(SCurve, KeepsEndsAndPivotAndRaisesContrast) {
  for (const double pivot : {0.35, 0.5, 0.6}) {
    for (const double strength : {0.5, 1.0, 3.0}) {
      EXPECT_NEAR(sCurve(0.0, strength, pivot), 0.0, 1e-12);
      EXPECT_NEAR(sCurve(1.0, strength, pivot), 1.0, 1e-12);
      EXPECT_NEAR(sCurve(pivot, strength, pivot), pivot, 1e-12);
      double previous = -1.0;
      for (int i = 0; i <= 1000; ++i) {
        const double x = i / 1000.0, y = sCurve(x, strength, pivot);
        EXPECT_GT(y, previous) << x;
        if (x > 0.0 && x < pivot) {
          EXPECT_LT(y, x) << x;
        }
        if (x > pivot && x < 1.0) {
          EXPECT_GT(y, x) << x;
        }
        previous = y;
      }
      for (const double side : {-1e-7, 1e-7}) {
        const double slope = (sCurve(pivot + side, strength, pivot) - pivot) / side;
        EXPECT_NEAR(slope, 1.0 + strength, 1e-5) << strength;
      }
    }
  }
  EXPECT_DOUBLE_EQ(sCurve(0.3, 0.0), 0.3);
}

TEST(SCurve, FrameFollowsTheCurve) {
  Image image = ramp();
  applySCurve(image, 8.0, 0.45);
  for (int x = 0; x < 256; ++x) {
    EXPECT_NEAR(image.at(x, 0, 0), 255.0 * sCurve(x / 255.0, 8.0, 0.45), 1e-2) << x;
  }
}

// A dark half (40) and a bright half (200): far from their border each is
// pulled toward the key by the power, (key / level)^strength, so their ratio
// shrinks from 5 to 5^(1 - strength); a small patch keeps its contrast to
// its surround.
TEST(LocalTone, CompressesLargeScaleBrightnessAndKeepsLocalContrast) {
  for (const double strength : {0.3, 0.6, 1.0}) {
    Image image = flat(800, 200, 40.0f);
    for (int y = 0; y < 200; ++y) {
      for (int x = 400; x < 800; ++x) {
        for (int c = 0; c < 3; ++c) image.values[image.index(x, y) + c] = 200.0f;
      }
    }
    for (int y = 97; y < 103; ++y) {
      for (int x = 97; x < 103; ++x) {
        for (int c = 0; c < 3; ++c) image.values[image.index(x, y) + c] = 60.0f;
      }
    }
    const LocalTone tone{25.0, strength, 128.0, 8.0};
    applyLocalTone(image, tone);
    const double dark = image.at(200, 100, 0), bright = image.at(650, 100, 0);
    EXPECT_NEAR(dark, 40.0 * std::pow(128.0 / 40.0, strength), 0.01 * dark) << strength;
    EXPECT_NEAR(bright, 200.0 * std::pow(128.0 / 200.0, strength), 0.01 * bright) << strength;
    EXPECT_NEAR(bright / dark, std::pow(5.0, 1.0 - strength), 0.02) << strength;
    const double patch = image.at(100, 100, 0), surround = image.at(85, 100, 0);
    EXPECT_NEAR(patch / surround, 60.0 / 40.0, 0.03) << strength;
  }
}

TEST(LocalTone, NoStrengthLeavesTheFrame) {
  Image image = ramp();
  const Image before = image;
  applyLocalTone(image, {30.0, 0.0});
  EXPECT_EQ(image.values, before.values);
}

// The running-mean blur: a point spreads with the stated variance in both
// directions and keeps its mass; a flat field stays flat up to the edges.
TEST(SmoothLarge, SpreadsLikeAGaussianOfTheStatedDeviation) {
  for (const double sigma : {4.0, 10.0, 30.0}) {
    const int size = 401, mid = 200;
    std::vector<float> plane(static_cast<std::size_t>(size) * size, 0.0f);
    plane[static_cast<std::size_t>(mid) * size + mid] = 1.0f;
    smoothLarge(plane, size, size, sigma);
    double mass = 0, vx = 0, vy = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const double v = plane[static_cast<std::size_t>(y) * size + x];
        mass += v, vx += v * (x - mid) * (x - mid), vy += v * (y - mid) * (y - mid);
      }
    }
    EXPECT_NEAR(mass, 1.0, 1e-4);
    EXPECT_NEAR(std::sqrt(vx / mass), sigma, 0.05 * sigma);
    EXPECT_NEAR(std::sqrt(vy / mass), sigma, 0.05 * sigma);
  }
  std::vector<float> flatPlane(100 * 60, 77.0f);
  smoothLarge(flatPlane, 100, 60, 20.0);
  for (float v : flatPlane) ASSERT_NEAR(v, 77.0f, 1e-3);
}

}  // namespace
}  // namespace ostrel::render
