// Where a board point lands and how it moves with the camera's and the
// pose's parameters.
#include "calib/board_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "calibration_scenes.h"

namespace {

using ostrel::Vec2;
using ostrel::calib::cameraParameterCount;
using ostrel::calib::poseParameterCount;
using ostrel::calib::ProjectionDerivatives;
using ostrel::pose::CameraModel;
using ostrel::pose::RigidPose;

// The first lens has its last five values zero, the second has two of them nonzero and the third
// all five, so a failure that starts at one lens narrows down the term at fault. The first two
// values differ in the first and third lens, so swapping them would show.
const CameraModel lenses[] = {
    {600, 610, 322.5, 238, 0, 0, 0, 0, 0},
    {640, 640, 637.5, 362, -0.25, 0.08, 0, 0, 0},
    {700, 705, 640, 356, -0.28, 0.09, 0.0012, -0.0008, -0.012},
};

// Keeps the board's origin at a depth of 300 to 500. The tests draw points up to 100 either way on
// each axis, at most about 141 from that origin, so whatever the rotation they stay at least 158
// in front of the camera and the projection must succeed.
RigidPose randomPose(std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  RigidPose pose;
  pose.rotation =
      ostrel::testing::tiltedRotation(50 * std::fabs(u(rng)), 180 * u(rng), 180 * u(rng));
  pose.translation = {60 * u(rng), 40 * u(rng), 400 + 100 * u(rng)};
  return pose;
}

// The projection is the five-coefficient model, as written out separately
// in the scenes.
TEST(BoardProjection, FollowsTheFiveCoefficientModel) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-100.0, 100.0);
  for (const CameraModel &camera : lenses) {
    for (int trial = 0; trial < 200; ++trial) {
      const RigidPose pose = randomPose(rng);
      const Vec2 board{u(rng), u(rng)};
      Vec2 pixel;
      ASSERT_TRUE(ostrel::calib::projectBoardPoint(camera, pose, board, pixel, nullptr));
      const auto expected = ostrel::testing::projectPoint(camera, pose, board);
      ASSERT_TRUE(expected);
      EXPECT_NEAR(pixel.x, expected->x, 1e-9);
      EXPECT_NEAR(pixel.y, expected->y, 1e-9);
    }
  }
}

TEST(BoardProjection, RefusesPointsBehindTheCamera) {
  RigidPose pose;
  pose.translation = {0, 0, -10};
  Vec2 pixel{7, 7};
  EXPECT_FALSE(ostrel::calib::projectBoardPoint(lenses[0], pose, {1, 2}, pixel, nullptr));
  // The board's origin now lies on the camera's centre. Its depth is zero, which leaves nothing to
  // divide by, so zero has to be refused as well as negative depths.
  pose.translation = {0, 0, 0};
  EXPECT_FALSE(ostrel::calib::projectBoardPoint(lenses[0], pose, {0, 0}, pixel, nullptr));
}

// Every analytic derivative, by the camera's nine parameters and the
// pose's six, matches central differences of the projection.
TEST(BoardProjection, DerivativesMatchCentralDifferences) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-100.0, 100.0);
  // Steps of about 1e-6 of each parameter's scale.
  const double cameraSteps[cameraParameterCount] = {1e-3, 1e-3, 1e-3, 1e-3, 1e-6,
                                                    1e-6, 1e-7, 1e-7, 1e-6};
  // Entry k is the step for derivative column k. Much smaller steps would lose accuracy: a pixel
  // coordinate near 600 is rounded to about 1e-13, and dividing by 2 * 1e-7 makes that about 5e-7.
  const double poseSteps[poseParameterCount] = {1e-7, 1e-7, 1e-7, 1e-5, 1e-5, 1e-5};
  for (const CameraModel &camera : lenses) {
    for (int trial = 0; trial < 50; ++trial) {
      const RigidPose pose = randomPose(rng);
      const Vec2 board{u(rng), u(rng)};
      Vec2 pixel;
      ProjectionDerivatives d;
      ASSERT_TRUE(ostrel::calib::projectBoardPoint(camera, pose, board, pixel, &d));
      for (int k = 0; k < cameraParameterCount; ++k) {
        // Starts from zeros for each k, so that only parameter k moves; the minus side below
        // overwrites the same entry.
        double step[cameraParameterCount] = {};
        Vec2 plus, minus;
        step[k] = cameraSteps[k];
        ostrel::calib::projectBoardPoint(ostrel::calib::movedCamera(camera, step), pose, board,
                                         plus, nullptr);
        step[k] = -cameraSteps[k];
        ostrel::calib::projectBoardPoint(ostrel::calib::movedCamera(camera, step), pose, board,
                                         minus, nullptr);
        // Stepping equally to both sides cancels the error that grows linearly with the step. A
        // difference of 0.0008 px over 2 * 1e-3 gives 0.4.
        const double du = (plus.x - minus.x) / (2 * cameraSteps[k]);
        const double dv = (plus.y - minus.y) / (2 * cameraSteps[k]);
        // Row 0 holds the derivatives of x, row 1 those of y. The tolerance is absolute near zero
        // and relative for large values: 1e-6 at 0, about 3e-4 at 300.
        EXPECT_NEAR(d.camera[0][k], du, 1e-6 * (1 + std::fabs(du))) << "camera " << k;
        EXPECT_NEAR(d.camera[1][k], dv, 1e-6 * (1 + std::fabs(dv))) << "camera " << k;
      }
      for (int k = 0; k < poseParameterCount; ++k) {
        double step[poseParameterCount] = {};
        Vec2 plus, minus;
        step[k] = poseSteps[k];
        ostrel::calib::projectBoardPoint(camera, ostrel::calib::movedPose(pose, step), board, plus,
                                         nullptr);
        step[k] = -poseSteps[k];
        ostrel::calib::projectBoardPoint(camera, ostrel::calib::movedPose(pose, step), board, minus,
                                         nullptr);
        const double du = (plus.x - minus.x) / (2 * poseSteps[k]);
        const double dv = (plus.y - minus.y) / (2 * poseSteps[k]);
        EXPECT_NEAR(d.pose[0][k], du, 1e-5 * (1 + std::fabs(du))) << "pose " << k;
        EXPECT_NEAR(d.pose[1][k], dv, 1e-5 * (1 + std::fabs(dv))) << "pose " << k;
      }
    }
  }
}

}  // namespace
