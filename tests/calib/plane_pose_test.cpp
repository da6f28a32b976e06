// Homographies of any number of points and the planar pose built on them.
#include "calib/plane_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "calib/point_homography.h"
#include "calibration_scenes.h"
#include "pose/planar_candidates.h"

namespace {

using ostrel::Mat3;
using ostrel::Vec2;
using ostrel::pose::CameraModel;
using ostrel::pose::RigidPose;

std::vector<Vec2> planePoints(int count, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-80.0, 80.0);
  std::vector<Vec2> points(count);
  for (Vec2 &p : points) p = {u(rng), u(rng)};
  return points;
}

// Noise-free points on a plane map through the fitted homography onto
// their images exactly, from the minimal four pairs up to many.
TEST(PointHomography, IsExactOnNoiseFreePoints) {
  std::mt19937_64 rng(13);
  const Mat3 truth{1.2, -0.3, 40, 0.2, 0.9, -25, 1e-3, -2e-3, 1};
  for (const int count : {4, 8, 96, 500}) {
    const std::vector<Vec2> from = planePoints(count, rng);
    std::vector<Vec2> to;
    for (const Vec2 &p : from) to.push_back(ostrel::Homography{truth}.apply(p.x, p.y));
    const auto h = ostrel::calib::fitPointHomography(from, to);
    ASSERT_TRUE(h) << count;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR((*h)[k], truth[k], 1e-9 * (1 + std::fabs(truth[k])));
  }
}

// Points on one line, coincident points or too few pairs span no plane.
TEST(PointHomography, RefusesPointsThatSpanNoPlane) {
  std::vector<Vec2> line, image;
  for (int i = 0; i < 20; ++i) {
    line.push_back({i * 3.0, 1.0 + i * 1.5});
    image.push_back({10 + i * 2.0, 5 - i * 0.5});
  }
  EXPECT_FALSE(ostrel::calib::fitPointHomography(line, image));
  const std::vector<Vec2> same(8, Vec2{3, 4});
  EXPECT_FALSE(ostrel::calib::fitPointHomography(same, same));
  const std::vector<Vec2> three{{0, 0}, {1, 0}, {0, 1}};
  EXPECT_FALSE(ostrel::calib::fitPointHomography(three, three));
}

struct PoseCase {
  const char *name;
  double tilt, axis, spin;
};

const PoseCase poseCases[] = {
    {"facing", 0, 0, 30},
    {"tilted 30 about x", 30, 0, 0},
    {"tilted 30 about -x", 30, 180, 0},
    {"tilted 45 about y", 45, 90, 10},
    {"tilted 20 about a diagonal", 20, 45, -70},
    {"tilted 60", 60, 200, 120},
};

// Noise-free points give the true pose whichever way the plane tilts (the
// true pose is one of the two candidates, and refinement keeps it), with
// and without lens distortion.
TEST(PlanePose, RecoversTheTruePoseFromNoiseFreePoints) {
  std::mt19937_64 rng(17);
  const CameraModel cameras[] = {{600, 610, 322.5, 238, 0, 0, 0, 0, 0},
                                 {640, 640, 637.5, 362, -0.25, 0.08, 0, 0, 0}};
  for (const CameraModel &camera : cameras) {
    for (const PoseCase &c : poseCases) {
      SCOPED_TRACE(c.name);
      RigidPose truth;
      truth.rotation = ostrel::testing::tiltedRotation(c.tilt, c.axis, c.spin);
      truth.translation = {20, -10, 500};
      std::vector<Vec2> plane = planePoints(24, rng), pixels;
      for (const Vec2 &p : plane)
        pixels.push_back(*ostrel::testing::projectPoint(camera, truth, p));
      const auto pose = ostrel::calib::estimatePlanePose(camera, plane, pixels);
      ASSERT_TRUE(pose);
      EXPECT_LT(ostrel::testing::rotationErrorDeg(pose->pose.rotation, truth.rotation), 1e-6);
      EXPECT_NEAR(pose->pose.translation.z, truth.translation.z, 1e-6);
      EXPECT_LT(pose->cost, 1e-12);
    }
  }
}

// Of the two candidates one is the truth and the other a distinct pose,
// for a tilted plane.
TEST(PlanePose, CandidatesHoldTheTruthAndItsMirror) {
  std::mt19937_64 rng(19);
  for (const PoseCase &c : poseCases) {
    if (c.tilt < 20) continue;
    SCOPED_TRACE(c.name);
    RigidPose truth;
    truth.rotation = ostrel::testing::tiltedRotation(c.tilt, c.axis, c.spin);
    truth.translation = {0, 0, 300};
    std::vector<Vec2> plane = planePoints(16, rng), ideal;
    double mx = 0, my = 0;
    for (const Vec2 &p : plane) mx += p.x / plane.size(), my += p.y / plane.size();
    for (Vec2 &p : plane) p = {p.x - mx, p.y - my};
    const CameraModel unit{1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (const Vec2 &p : plane) ideal.push_back(*ostrel::testing::projectPoint(unit, truth, p));
    const auto h = ostrel::calib::fitPointHomography(plane, ideal);
    ASSERT_TRUE(h);
    const auto candidates = ostrel::pose::planarCandidates(*h, plane, ideal);
    ASSERT_TRUE(candidates);
    const double e0 = ostrel::testing::rotationErrorDeg((*candidates)[0].rotation, truth.rotation);
    const double e1 = ostrel::testing::rotationErrorDeg((*candidates)[1].rotation, truth.rotation);
    EXPECT_LT(std::fmin(e0, e1), 0.01);
    EXPECT_GT(std::fmax(e0, e1), 5.0);
  }
}

}  // namespace
