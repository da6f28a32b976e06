// The numerical care inside the pose: the small linear solves pivot, the
// lens model's slopes are the derivatives of its values, the refinement's
// difference steps give a Jacobian it converges with, and a pose that puts a
// corner behind the camera is never taken for one in front.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "api/pose_arguments.h"
#include "known_poses.h"
#include "pose/lens_model.h"
#include "pose/marker_pose.h"
#include "pose/pose_refinement.h"
#include "pose/small_algebra.h"
#include "render.h"

namespace {

using ostrel::Mat3;
using ostrel::Vec2;
using ostrel::Vec3;
using ostrel::pose::CameraModel;
using ostrel::pose::ImageCorners;
using ostrel::pose::ModelCorners;
using ostrel::pose::RigidPose;

// ---- Gaussian elimination

struct LinearCase {
  const char *name;
  int n;
  std::vector<double> a, x;  // the system a x = b is built from the solution x
};

// Systems whose leading entries are zero or tiny: elimination in the given
// row order divides by them.
const LinearCase linearCases[] = {
    {"zero leading entry", 2, {0, 1, 1, 0}, {3, 2}},
    {"tiny leading entry", 2, {1e-20, 1, 1, 1}, {1, 1}},
    {"zero on the diagonal after the first step", 3, {1, 2, 3, 2, 4, 7, 1, 5, 2}, {1, -2, 3}},
    {"rows of a permutation",
     6,
     {0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0},
     {1, 2, 3, 4, 5, 6}},
};

TEST(SolveLinear, PivotsOnTheLargestEntryOfEachColumn) {
  for (const LinearCase &c : linearCases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.a, b(static_cast<std::size_t>(c.n), 0.0), x(b.size(), 0.0);
    for (int r = 0; r < c.n; ++r)
      for (int k = 0; k < c.n; ++k)
        b[static_cast<std::size_t>(r)] +=
            c.a[static_cast<std::size_t>(r * c.n + k)] * c.x[static_cast<std::size_t>(k)];
    ASSERT_TRUE(ostrel::pose::solveLinear(c.n, a.data(), b.data(), x.data()));
    for (int k = 0; k < c.n; ++k)
      EXPECT_NEAR(x[static_cast<std::size_t>(k)], c.x[static_cast<std::size_t>(k)], 1e-12);
  }
}

TEST(SolveLinear, RefusesASingularSystem) {
  double a[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1}, b[3] = {1, 2, 3}, x[3] = {};
  EXPECT_FALSE(ostrel::pose::solveLinear(3, a, b, x));
}

// ---- The lens model's slopes

const CameraModel lenses[] = {
    {600, 610, 322.5, 238, -0.28, 0.09, 0.0012, -0.0008, -0.012},
    {600, 610, 322.5, 238, 0.15, -0.05, -0.001, 0.0015, 0.01},
    // Strong tangential terms, so that a slip in any of them shows.
    {400, 400, 320, 240, -0.1, 0.03, 0.05, -0.04, 0.02},
};

// Central differences with a step of 1e-6 are good to about 1e-10 here.
TEST(LensModel, ItsJacobianIsTheDerivativeOfTheDistortion) {
  constexpr double h = 1e-6;
  for (const CameraModel &lens : lenses) {
    for (const Vec2 p : {Vec2{0.3, -0.2}, Vec2{-0.45, 0.35}, Vec2{0.05, 0.6}, Vec2{-0.5, -0.4}}) {
      SCOPED_TRACE(testing::Message() << "k1 " << lens.k1 << " at " << p.x << "," << p.y);
      const auto d = ostrel::pose::distortWithJacobian(lens, p);
      const Vec2 xp = ostrel::pose::distort(lens, {p.x + h, p.y});
      const Vec2 xm = ostrel::pose::distort(lens, {p.x - h, p.y});
      const Vec2 yp = ostrel::pose::distort(lens, {p.x, p.y + h});
      const Vec2 ym = ostrel::pose::distort(lens, {p.x, p.y - h});
      EXPECT_NEAR(d.dxdx, (xp.x - xm.x) / (2 * h), 1e-8);
      EXPECT_NEAR(d.dydx, (xp.y - xm.y) / (2 * h), 1e-8);
      EXPECT_NEAR(d.dxdy, (yp.x - ym.x) / (2 * h), 1e-8);
      EXPECT_NEAR(d.dydy, (yp.y - ym.y) / (2 * h), 1e-8);
      const Vec2 v = ostrel::pose::distort(lens, p);
      EXPECT_EQ(d.value.x, v.x);
      EXPECT_EQ(d.value.y, v.y);
    }
  }
}

// ---- The refinement

Mat3 rotationAbout(Vec3 axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
          t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
}

RigidPose poseOf(const ostrel::testing::KnownPose &k) {
  RigidPose p;
  for (int i = 0; i < 9; ++i) p.rotation[static_cast<std::size_t>(i)] = k.rotation[i];
  p.translation = {k.translation[0], k.translation[1], k.translation[2]};
  return p;
}

// The corners of `pose` in double precision.
ImageCorners pixelsOf(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model) {
  ImageCorners out;
  for (int i = 0; i < ostrel::pose::cornerCount; ++i) {
    const auto p = ostrel::pose::projectToPixel(
        camera,
        ostrel::multiply(pose.rotation, model[static_cast<std::size_t>(i)]) + pose.translation);
    EXPECT_TRUE(p);
    out[static_cast<std::size_t>(i)] = *p;
  }
  return out;
}

double rotationDistance(const Mat3 &a, const Mat3 &b) {
  double s = 0;
  for (int i = 0; i < 9; ++i)
    s += (a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) *
         (a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]);
  return std::sqrt(s);
}

double distance(Vec3 a, Vec3 b) { return std::sqrt(ostrel::dot(a - b, a - b)); }

// An oblique marker near the frame's corner, seen through a barrel lens.
ostrel::testing::KnownPose obliqueThroughBarrel() {
  return ostrel::testing::makePose(
      "oblique", ostrel::testing::camera640({-0.28, 0.09, 0.0012, -0.0008, -0.012}), 10, 33, 25,
      -25, -9, 6, 45);
}

struct StartCase {
  const char *name;
  Vec3 axis;
  double angle;
  Vec3 shift;  // parts of the distance
};

// Starts off by a few degrees or a few percent in one of the six
// parameters alone, and in all of them at once.
const StartCase starts[] = {
    {"turned about x", {1, 0, 0}, 0.08, {}},
    {"turned about y", {0, 1, 0}, -0.08, {}},
    {"turned about z", {0, 0, 1}, 0.1, {}},
    {"moved along x", {1, 0, 0}, 0, {0.04, 0, 0}},
    {"moved along y", {1, 0, 0}, 0, {0, -0.04, 0}},
    {"moved along z", {1, 0, 0}, 0, {0, 0, 0.06}},
    {"off in all six", {0.6, -0.48, 0.64}, 0.07, {0.02, 0.03, -0.04}},
};

// With corners that a pose fits exactly, the refinement ends on that pose
// from any of these starts: it gets there only if its Jacobian points the
// right way in every parameter.
TEST(PoseRefinement, ReachesThePoseThatFitsFromAStartOffInAnyParameter) {
  const auto truth = obliqueThroughBarrel();
  const CameraModel camera = ostrel::cameraModelOf(truth.camera);
  const ModelCorners model = ostrel::pose::markerModel(truth.side);
  const RigidPose exact = poseOf(truth);
  const ImageCorners pixels = pixelsOf(camera, exact, model);
  const double depth = std::sqrt(ostrel::dot(exact.translation, exact.translation));
  for (const StartCase &s : starts) {
    SCOPED_TRACE(s.name);
    RigidPose start;
    start.rotation = ostrel::multiply(rotationAbout(s.axis, s.angle), exact.rotation);
    start.translation = exact.translation + depth * s.shift;
    const auto refined = ostrel::pose::refinePose(camera, start, model, pixels);
    EXPECT_LT(refined.cost, 1e-16);
    EXPECT_LT(rotationDistance(refined.pose.rotation, exact.rotation), 1e-9);
    EXPECT_LT(distance(refined.pose.translation, exact.translation), 1e-9 * depth);
  }
}

// With corners that no pose fits exactly, the refinement ends on a minimum
// of the reprojection cost: no small turn or shift of the result lowers it.
// A Jacobian with the wrong slope stops short of the minimum, where its
// own steps no longer lower the cost.
TEST(PoseRefinement, EndsOnAMinimumOfTheCost) {
  const auto truth = obliqueThroughBarrel();
  const CameraModel camera = ostrel::cameraModelOf(truth.camera);
  const ModelCorners model = ostrel::pose::markerModel(truth.side);
  const RigidPose exact = poseOf(truth);
  ImageCorners pixels = pixelsOf(camera, exact, model);
  ostrel::render::Random random(17);
  for (Vec2 &p : pixels) p.x += random.uniform(-0.4, 0.4), p.y += random.uniform(-0.4, 0.4);
  const auto refined = ostrel::pose::refinePose(camera, exact, model, pixels);
  ASSERT_GT(refined.cost, 0.05);
  const double depth = std::sqrt(ostrel::dot(exact.translation, exact.translation));
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (double step : {1e-6, -1e-6}) {
    for (const Vec3 &axis : axes) {
      RigidPose turned = refined.pose, shifted = refined.pose;
      turned.rotation = ostrel::multiply(rotationAbout(axis, step), refined.pose.rotation);
      shifted.translation = refined.pose.translation + (step * depth) * axis;
      EXPECT_GE(ostrel::pose::reprojectionCost(camera, turned, model, pixels), refined.cost)
          << "turned " << step << " about " << axis.x << axis.y << axis.z;
      EXPECT_GE(ostrel::pose::reprojectionCost(camera, shifted, model, pixels), refined.cost)
          << "shifted " << step << " along " << axis.x << axis.y << axis.z;
    }
  }
}

// ---- Behind the camera

TEST(BehindTheCamera, APointNotInFrontHasNoPixel) {
  const CameraModel camera{600, 600, 320, 240, -0.2, 0.05, 0, 0, 0};
  EXPECT_TRUE(ostrel::pose::projectToPixel(camera, {1, 2, 1e-9}));
  EXPECT_FALSE(ostrel::pose::projectToPixel(camera, {1, 2, 0.0}));
  EXPECT_FALSE(ostrel::pose::projectToPixel(camera, {0, 0, 0.0}));
  EXPECT_FALSE(ostrel::pose::projectToPixel(camera, {1, 2, -0.0}));
  EXPECT_FALSE(ostrel::pose::projectToPixel(camera, {1, 2, -40}));
}

// Every point and its mirror image through the camera's centre land on the
// same pixel. So the marker turned half a turn about its own axis and moved
// to the other side of the camera, (R Rz(180), -t), puts every corner where
// (R, t) does: only the check that the corners lie in front tells the two
// apart.
TEST(BehindTheCamera, ThePoseMirroredThroughTheCameraCostsInfinity) {
  const auto truth = obliqueThroughBarrel();
  const CameraModel camera = ostrel::cameraModelOf(truth.camera);
  const ModelCorners model = ostrel::pose::markerModel(truth.side);
  const RigidPose front = poseOf(truth);
  const ImageCorners pixels = pixelsOf(camera, front, model);
  // R Rz(180): R with its first two columns negated.
  RigidPose behind = front;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c)
      behind.rotation[static_cast<std::size_t>(3 * r + c)] =
          -front.rotation[static_cast<std::size_t>(3 * r + c)];
  behind.translation = -1.0 * front.translation;
  for (int i = 0; i < ostrel::pose::cornerCount; ++i) {
    const Vec3 p =
        ostrel::multiply(behind.rotation, model[static_cast<std::size_t>(i)]) + behind.translation;
    ASSERT_LT(p.z, 0.0);
  }
  EXPECT_LT(ostrel::pose::reprojectionCost(camera, front, model, pixels), 1e-18);
  EXPECT_EQ(ostrel::pose::reprojectionCost(camera, behind, model, pixels),
            std::numeric_limits<double>::infinity());
  // Refining from there gets nowhere.
  const auto refined = ostrel::pose::refinePose(camera, behind, model, pixels);
  EXPECT_EQ(refined.cost, std::numeric_limits<double>::infinity());
}

// A marker tilted so that one corner lies exactly in the plane of the
// camera's centre and the others in front of it.
TEST(BehindTheCamera, ACornerInThePlaneOfTheCameraCostsInfinity) {
  const CameraModel camera{600, 600, 320, 240, 0, 0, 0, 0, 0};
  const ModelCorners model = ostrel::pose::markerModel(10);
  RigidPose pose;
  // A rotation with rational entries; corner 3, at (5, -5, 0), comes
  // nearest the camera.
  pose.rotation = {1 / 9.0, -4 / 9.0, 8 / 9.0, 8 / 9.0, 4 / 9.0,
                   1 / 9.0, -4 / 9.0, 7 / 9.0, 4 / 9.0};
  pose.translation = {0, 0, -ostrel::multiply(pose.rotation, model[3]).z};
  for (int i = 0; i < ostrel::pose::cornerCount; ++i) {
    const double z =
        (ostrel::multiply(pose.rotation, model[static_cast<std::size_t>(i)]) + pose.translation).z;
    if (i == 3)
      ASSERT_EQ(z, 0.0);
    else
      ASSERT_GT(z, 1.0);
  }
  const ImageCorners pixels{};
  EXPECT_EQ(ostrel::pose::reprojectionCost(camera, pose, model, pixels),
            std::numeric_limits<double>::infinity());
}

}  // namespace
