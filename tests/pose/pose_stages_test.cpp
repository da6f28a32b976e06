// The pose's stages: the lens model's two directions, and the two
// candidates of the planar ambiguity.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "known_poses.h"
#include "pose/lens_model.h"
#include "pose/marker_pose.h"
#include "pose/planar_candidates.h"
#include "pose/plane_homography.h"

namespace {

using ostrel::Vec2;
using ostrel::pose::CameraModel;

struct Lens {
  const char *name;
  CameraModel camera;
};

const Lens lenses[] = {
    {"none", {600, 610, 322.5, 238, 0, 0, 0, 0, 0}},
    {"barrel", {600, 610, 322.5, 238, -0.28, 0.09, 0.0012, -0.0008, -0.012}},
    {"pincushion", {600, 610, 322.5, 238, 0.15, -0.05, -0.001, 0.0015, 0.01}},
    {"tangential only", {600, 610, 322.5, 238, 0, 0, 0.004, -0.003, 0}},
    {"wide angle", {400, 400, 320, 240, -0.3, 0.1, 0.0005, 0.0003, -0.01}},
};

// Every pixel of a 640 x 480 frame (on a grid of 8) undistorts to an ideal
// point that distorts back onto it.
TEST(LensModel, UndistortionInvertsDistortionOverTheFrame) {
  for (const Lens &lens : lenses) {
    SCOPED_TRACE(lens.name);
    double worst = 0.0;
    for (int y = 0; y <= 480; y += 8) {
      for (int x = 0; x <= 640; x += 8) {
        const Vec2 distorted =
            ostrel::pose::normalisedFromPixel(lens.camera, {double(x), double(y)});
        const auto ideal = ostrel::pose::undistort(lens.camera, distorted);
        ASSERT_TRUE(ideal) << x << "," << y;
        const Vec2 back = ostrel::pose::distort(lens.camera, *ideal);
        worst = std::fmax(worst, std::hypot(back.x - distorted.x, back.y - distorted.y));
      }
    }
    EXPECT_LT(worst * 600, 1e-9);  // pixels
  }
}

// The forward model matches the usual five-coefficient formula, written
// out here on its own.
TEST(LensModel, DistortionFollowsTheFiveCoefficientFormula) {
  for (const Lens &lens : lenses) {
    SCOPED_TRACE(lens.name);
    const CameraModel &c = lens.camera;
    for (const Vec2 p : {Vec2{0.3, -0.2}, Vec2{-0.45, 0.35}, Vec2{0.01, 0.5}}) {
      const double r2 = p.x * p.x + p.y * p.y;
      const double radial = 1 + c.k1 * r2 + c.k2 * r2 * r2 + c.k3 * r2 * r2 * r2;
      const double xd = p.x * radial + 2 * c.p1 * p.x * p.y + c.p2 * (r2 + 2 * p.x * p.x);
      const double yd = p.y * radial + c.p1 * (r2 + 2 * p.y * p.y) + 2 * c.p2 * p.x * p.y;
      const Vec2 d = ostrel::pose::distort(c, p);
      EXPECT_NEAR(d.x, xd, 1e-15);
      EXPECT_NEAR(d.y, yd, 1e-15);
    }
  }
}

ostrel::pose::ImageCorners idealCorners(const ostrel::testing::KnownPose &truth) {
  const ostrel_marker m = ostrel::testing::projectCorners(truth);
  ostrel::pose::ImageCorners ideal;
  for (int i = 0; i < 8; ++i) {
    const float *p = i < 4 ? m.outer[i] : m.inner[i - 4];
    ideal[i] = {(p[0] - truth.camera.cx) / truth.camera.fx,
                (p[1] - truth.camera.cy) / truth.camera.fy};
  }
  return ideal;
}

// A tilted marker has two candidate poses; depending on the tilt's
// direction the true one comes first or second, and it is always among
// them. The estimate picks it in every case.
TEST(PlanarAmbiguity, TheTruePoseIsEitherCandidateAndIsChosen) {
  std::set<int> truthAt;
  const double tilts[][2] = {{30, 0},   {-30, 0},  {0, 30},    {0, -30},  {20, 20},
                             {-20, 20}, {20, -20}, {-20, -20}, {10, -35}, {-35, 5}};
  for (const auto &tilt : tilts) {
    for (const double turn : {0.0, 75.0, 190.0}) {
      const auto truth = ostrel::testing::makePose("tilted", ostrel::testing::camera640(), 10, turn,
                                                   tilt[0], tilt[1], 1, -1, 40);
      SCOPED_TRACE(testing::Message() << tilt[0] << "," << tilt[1] << " turn " << turn);
      const auto model = ostrel::pose::markerModel(truth.side);
      const auto ideal = idealCorners(truth);
      const auto h = ostrel::pose::fitPlaneHomography(model, ideal);
      ASSERT_TRUE(h);
      const auto candidates =
          ostrel::pose::planarCandidates(*h, ostrel::pose::planeOf(model), ideal);
      ASSERT_TRUE(candidates);
      const double e0 =
          ostrel::testing::rotationErrorDeg((*candidates)[0].rotation.data(), truth.rotation);
      const double e1 =
          ostrel::testing::rotationErrorDeg((*candidates)[1].rotation.data(), truth.rotation);
      // One candidate is the truth, the other is a distinct pose.
      EXPECT_LT(std::fmin(e0, e1), 0.01);
      EXPECT_GT(std::fmax(e0, e1), 5.0);
      truthAt.insert(e0 < e1 ? 0 : 1);

      const ostrel_marker m = ostrel::testing::projectCorners(truth);
      ostrel_pose pose{};
      ASSERT_EQ(ostrel_estimate_pose(&m, &truth.camera, truth.side, &pose), 1);
      EXPECT_LT(ostrel::testing::rotationErrorDeg(pose.rotation, truth.rotation), 0.005);
    }
  }
  EXPECT_EQ(truthAt, (std::set<int>{0, 1}));
}

// Facing the camera the two candidates coincide.
TEST(PlanarAmbiguity, CandidatesCoincideForAMarkerFacingTheCamera) {
  const auto truth =
      ostrel::testing::makePose("facing", ostrel::testing::camera640(), 10, 40, 0, 0, 0, 0, 40);
  const auto model = ostrel::pose::markerModel(truth.side);
  const auto ideal = idealCorners(truth);
  const auto h = ostrel::pose::fitPlaneHomography(model, ideal);
  ASSERT_TRUE(h);
  const auto candidates = ostrel::pose::planarCandidates(*h, ostrel::pose::planeOf(model), ideal);
  ASSERT_TRUE(candidates);
  for (const auto &c : *candidates) {
    EXPECT_LT(ostrel::testing::rotationErrorDeg(c.rotation.data(), truth.rotation), 0.1);
  }
}

}  // namespace
