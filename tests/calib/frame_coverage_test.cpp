// The coverage and tilt figures that tell a user how to improve the views.
#include "calib/frame_coverage.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "calib/calibration.h"
#include "calibration_scenes.h"

namespace {

using ostrel::Vec2;
using ostrel::pose::RigidPose;

RigidPose tilted(double tiltDeg, double axisDeg) {
  RigidPose p;
  p.rotation = ostrel::testing::tiltedRotation(tiltDeg, axisDeg, 0);
  p.translation = {0, 0, 500};
  return p;
}

// Points in the frame's middle only cover its four central cells and
// reach no further than their distance from the centre.
TEST(FrameCoverage, CountsCellsAndRadialReach) {
  std::vector<Vec2> middle;
  for (double x = 200; x <= 440; x += 10) {
    for (double y = 150; y <= 330; y += 10) middle.push_back({x, y});
  }
  const std::vector<std::span<const Vec2>> one{middle};
  const std::vector<RigidPose> pose{tilted(30, 0)};
  const auto c = ostrel::calib::frameCoverage(one, pose, 640, 480);
  EXPECT_EQ(c.cellsCovered, 4);
  EXPECT_DOUBLE_EQ(c.cellShare, 0.25);
  EXPECT_NEAR(c.radialReach, std::hypot(120.0, 90.0) / 400.0, 1e-12);
  EXPECT_FALSE(c.coversFrame);

  std::vector<Vec2> corners{{1, 1}, {639, 479}, {639, 1}, {1, 479}};
  for (double x = 40; x < 640; x += 160) {
    for (double y = 30; y < 480; y += 120) corners.push_back({x, y});
  }
  const std::vector<std::span<const Vec2>> all{corners};
  const auto full = ostrel::calib::frameCoverage(all, pose, 640, 480);
  EXPECT_EQ(full.cellsCovered, 16);
  EXPECT_GT(full.radialReach, 0.99);
  EXPECT_TRUE(full.coversFrame);
}

// The tilts are the angles between the board's normal and the optical
// axis; the spread is the largest angle between two views' normals.
TEST(FrameCoverage, MeasuresTiltAndItsSpread) {
  const std::vector<Vec2> none;
  const std::vector<std::span<const Vec2>> points(3, std::span<const Vec2>(none));
  const std::vector<RigidPose> poses{tilted(10, 0), tilted(30, 90), tilted(25, 270)};
  const auto c = ostrel::calib::frameCoverage(points, poses, 640, 480);
  EXPECT_NEAR(c.tiltMinDeg, 10, 1e-9);
  EXPECT_NEAR(c.tiltMedianDeg, 25, 1e-9);
  EXPECT_NEAR(c.tiltMaxDeg, 30, 1e-9);
  EXPECT_NEAR(c.normalSpreadDeg, 55, 1e-9);
  EXPECT_TRUE(c.tiltsEnough);

  const std::vector<RigidPose> flat{tilted(4, 0), tilted(5, 120), tilted(3, 240)};
  EXPECT_FALSE(ostrel::calib::frameCoverage(points, flat, 640, 480).tiltsEnough);
}

// A calibration reports its views' coverage: the synthetic views spread
// over the frame and tilt by 10 to 50 degrees; views held in one part of
// the frame are reported as not covering it.
TEST(FrameCoverage, IsReportedWithTheCalibration) {
  const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);
  const auto camera = ostrel::testing::camera60();
  const ostrel::testing::SceneOptions defaults;
  const auto views = ostrel::testing::boardViews(camera, layout, 20, defaults.noise, defaults.seed);
  ostrel::calib::CalibrationOptions o;
  o.width = camera.width, o.height = camera.height;
  const auto r = ostrel::calib::calibrateCamera(views, o);
  ASSERT_EQ(r.status, ostrel::calib::CalibrationStatus::calibrated);
  EXPECT_TRUE(r.coverage.coversFrame);
  EXPECT_TRUE(r.coverage.tiltsEnough);
  EXPECT_GE(r.coverage.tiltMinDeg, 9.9);
  EXPECT_LE(r.coverage.tiltMaxDeg, 50.1);

  // The same views with every point in the left half of the frame.
  auto left = views;
  for (auto &v : left) {
    std::erase_if(v.points, [&](const auto &p) { return p.pixel.x > camera.width / 2; });
  }
  const auto half = ostrel::calib::calibrateCamera(left, o);
  ASSERT_EQ(half.status, ostrel::calib::CalibrationStatus::calibrated) << half.message;
  EXPECT_LE(half.coverage.cellsCovered, 8);
  EXPECT_FALSE(half.coverage.coversFrame);
}

}  // namespace
