// Sub-pixel corners against the renderer's exact truth, and several markers
// in one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "printed_frames.h"

namespace ostrel::test {
namespace {

struct Range {
  double low, high;
};

// The sorted corner errors of `count` random poses with sides and blur in
// the given ranges; the inner corners too when `inner`. Every frame must
// hold exactly one marker.
std::vector<double> cornerErrors(std::uint64_t seed, int count, Range side, Range blur,
                                 bool inner) {
  render::Random random(seed);
  std::vector<double> errors;
  for (int n = 0; n < count; ++n) {
    Pose pose;
    pose.side = random.uniform(side.low, side.high);
    pose.rotationDeg = random.uniform(-180, 180);
    pose.tiltX = random.uniform(-0.3, 0.3), pose.tiltY = random.uniform(-0.3, 0.3);
    pose.centerX = random.uniform(300, 340), pose.centerY = random.uniform(220, 260);
    pose.blur = random.uniform(blur.low, blur.high), pose.noise = random.uniform(0, 3);
    const render::MarkerFrame m = renderPrinted(pose);
    const auto found = detectIn(m.frame);
    EXPECT_EQ(found.size(), 1u) << "frame " << n;
    if (found.size() != 1) return {};
    for (int i = 0; i < 4; ++i) {
      errors.push_back(std::hypot(found[0].outer[i][0] - m.truth.outer[i].x,
                                  found[0].outer[i][1] - m.truth.outer[i].y));
      if (inner) {
        errors.push_back(std::hypot(found[0].inner[i][0] - m.truth.inner[i].x,
                                    found[0].inner[i][1] - m.truth.inner[i].y));
      }
    }
  }
  std::sort(errors.begin(), errors.end());
  return errors;
}

TEST(SubPixelCorners, LieWithinAFractionOfAPixelOfTheTruth) {
  const std::vector<double> errors = cornerErrors(11, 40, {60, 220}, {0.3, 1.5}, true);
  ASSERT_FALSE(errors.empty());
  EXPECT_LT(errors[errors.size() / 2], 0.1);
  EXPECT_LT(errors[errors.size() * 95 / 100], 0.3);
  EXPECT_LT(errors.back(), 0.8);
}

TEST(SubPixelCorners, StayCloseOnSmallBlurredMarkers) {
  // Sides of 45-60 px under blur of up to 2 px: a profile too short to reach
  // past the blurred step pulls the outer corners towards the rough outline.
  const std::vector<double> errors = cornerErrors(23, 40, {45, 60}, {1.2, 2.0}, false);
  ASSERT_FALSE(errors.empty());
  EXPECT_LT(errors[errors.size() * 95 / 100], 0.3);
}

TEST(SubPixelCorners, FollowAShiftOfATenthOfAPixel) {
  // Whole-pixel corners could not tell these poses apart.
  for (double shift : {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}) {
    Pose pose{100, 12};
    pose.centerX = 320 + shift, pose.centerY = 240 - shift;
    const render::MarkerFrame m = renderPrinted(pose);
    const auto found = detectIn(m.frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(cornerError(found[0], m.truth), 0.1) << "shift " << shift;
  }
}

// Markers drawn into one frame; the white paper round each keeps them apart.
struct Scene {
  render::Frame frame;
  std::vector<render::MarkerTruth> truths;
};

Scene severalMarkers(const std::vector<Pose> &poses) {
  Scene s{render::uniformFrame(640, 480, render::grey(255)), {}};
  for (const Pose &p : poses) {
    const render::MarkerFrame m = renderPrinted(p);
    for (std::size_t i = 0; i < s.frame.pixels.size(); ++i)
      s.frame.pixels[i] = std::min(s.frame.pixels[i], m.frame.pixels[i]);
    s.truths.push_back(m.truth);
  }
  return s;
}

TEST(SeveralMarkers, AreAllReportedBestFirst) {
  const Scene s = severalMarkers({{90, 10, 0, 0, 110, 110},
                                  {120, -60, 0.2, 0, 450, 140},
                                  {70, 150, 0, 0, 150, 370},
                                  {100, 80, 0, -0.3, 470, 360, 1.8, 3}});
  const auto found = detectIn(s.frame);
  ASSERT_EQ(found.size(), s.truths.size());
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].score, found[i].score);
  for (const render::MarkerTruth &t : s.truths) {
    double best = 1e9;
    for (const FoundMarker &m : found) best = std::min(best, cornerError(m, t));
    EXPECT_LT(best, 0.5);
  }
}

TEST(SeveralMarkers, ACapacityOfOneKeepsTheBest) {
  const Scene s = severalMarkers({{90, 10, 0, 0, 110, 110}, {120, -60, 0, 0, 450, 300, 1.9, 5}});
  const auto found = detectIn(s.frame);
  ASSERT_EQ(found.size(), 2u);
  // The sharper marker scores higher and comes first.
  EXPECT_LT(cornerError(found[0], s.truths[0]), 0.5);
}

}  // namespace
}  // namespace ostrel::test
