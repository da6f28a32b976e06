// The joint refinement of camera and poses: its Schur-complement step is
// the dense normal equations' step, fixed parameters stay fixed, and it
// finds the truth from a perturbed start.
#include "calib/camera_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calib/plane_pose.h"
#include "calibration_scenes.h"
#include "dense_step.h"

namespace {

using ostrel::Vec2;
using ostrel::calib::FreeParameters;
using ostrel::calib::ViewPoints;
using ostrel::pose::CameraModel;
using ostrel::pose::RigidPose;

// A few views of the board, their truths perturbed, as a refinement sees
// them midway.
struct Problem {
  std::vector<std::vector<Vec2>> board, pixels;
  std::vector<ViewPoints> views;
  std::vector<RigidPose> truths, poses;
  CameraModel truth, camera;
};

Problem makeProblem(int viewCount, double noise, const ostrel::testing::TestCamera &camera) {
  const auto layout = ostrel::testing::gridBoard(4, 3, 40, 10);
  ostrel::testing::SceneOptions options;
  options.views = viewCount;
  options.noise = noise;
  options.seed = 31;
  Problem p;
  const auto synthetic = ostrel::testing::makeViews(camera, layout, options);
  for (const auto &v : ostrel::testing::calibrationViews(synthetic, layout)) {
    p.board.emplace_back();
    p.pixels.emplace_back();
    for (const auto &m : v.points)
      p.board.back().push_back(m.board), p.pixels.back().push_back(m.pixel);
  }
  for (const auto &v : synthetic) p.truths.push_back(v.truth);
  for (std::size_t k = 0; k < p.board.size(); ++k) p.views.push_back({p.board[k], p.pixels[k]});
  p.truth = camera.camera;
  p.camera = {p.truth.fx * 1.02,
              p.truth.fy * 0.985,
              p.truth.cx + 6,
              p.truth.cy - 4,
              p.truth.k1 * 0.8,
              p.truth.k2 * 1.2,
              0.001,
              -0.001,
              0.0};
  for (const RigidPose &t : p.truths) {
    const double step[6] = {0.01, -0.02, 0.015, 3, -2, 10};
    p.poses.push_back(ostrel::calib::movedPose(t, step));
  }
  return p;
}

const FreeParameters allFree{true, true, true, true, true, true, true, true, true};
const FreeParameters noK3{true, true, true, true, true, true, true, true, false};
const FreeParameters radialOnly{true, true, true, true, true, true, false, false, false};

// For several dampings and sets of free parameters, the step through the
// Schur complement equals the dense normal equations' step.
TEST(CameraRefinement, SchurStepEqualsTheDenseStep) {
  const Problem p = makeProblem(6, 0.1, ostrel::testing::camera90Barrel());
  for (const FreeParameters &free : {allFree, noK3, radialOnly}) {
    for (const double damping : {0.0, 1e-3, 1.0}) {
      ostrel::calib::NormalEquations equations;
      ASSERT_TRUE(ostrel::calib::buildNormalEquations(p.camera, p.poses, p.views, free, equations));
      ostrel::calib::RefinementStep step;
      ASSERT_TRUE(ostrel::calib::solveDampedStep(equations, damping, free, step));
      const std::vector<double> dense =
          ostrel::testing::denseDampedStep(p.camera, p.poses, p.views, free, damping);
      ASSERT_FALSE(dense.empty());
      for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(step.camera[k], dense[k], 1e-7 * (1e-6 + std::fabs(dense[k]))) << k;
      }
      for (std::size_t v = 0; v < p.poses.size(); ++v) {
        for (int k = 0; k < 6; ++k) {
          const double d = dense[9 + 6 * v + k];
          EXPECT_NEAR(step.poses[v][k], d, 1e-7 * (1e-6 + std::fabs(d))) << v << " " << k;
        }
      }
    }
  }
}

// The covariance through the Schur complement is the camera block of the
// dense inverse.
TEST(CameraRefinement, CovarianceEqualsTheDenseInverse) {
  const Problem p = makeProblem(6, 0.1, ostrel::testing::camera90Barrel());
  for (const FreeParameters &free : {allFree, radialOnly}) {
    ostrel::calib::NormalEquations equations;
    ASSERT_TRUE(ostrel::calib::buildNormalEquations(p.camera, p.poses, p.views, free, equations));
    std::array<double, 81> covariance;
    ASSERT_TRUE(ostrel::calib::cameraCovariance(equations, free, covariance));
    const std::vector<double> dense =
        ostrel::testing::denseCameraCovariance(p.camera, p.poses, p.views, free);
    ASSERT_EQ(dense.size(), 81u);
    for (int k = 0; k < 81; ++k) {
      EXPECT_NEAR(covariance[k], dense[k],
                  1e-6 * std::sqrt(std::fabs(dense[k / 9 * 10]) * std::fabs(dense[k % 9 * 10])))
          << k;
    }
  }
}

// From a start several per cent off, noise-free views give back the true
// camera and poses; a fixed parameter keeps its starting value exactly.
TEST(CameraRefinement, FindsTheTruthFromAPerturbedStart) {
  for (const auto &camera : {ostrel::testing::camera60(), ostrel::testing::camera90Barrel()}) {
    SCOPED_TRACE(camera.name);
    const Problem p = makeProblem(8, 0.0, camera);
    CameraModel start = p.camera;
    start.p1 = start.p2 = 0.0;
    const auto fit = ostrel::calib::refineCamera(start, p.poses, p.views, radialOnly);
    EXPECT_NEAR(fit.camera.fx, p.truth.fx, 1e-6 * p.truth.fx);
    EXPECT_NEAR(fit.camera.fy, p.truth.fy, 1e-6 * p.truth.fy);
    EXPECT_NEAR(fit.camera.cx, p.truth.cx, 1e-5);
    EXPECT_NEAR(fit.camera.cy, p.truth.cy, 1e-5);
    EXPECT_NEAR(fit.camera.k1, p.truth.k1, 1e-7);
    EXPECT_NEAR(fit.camera.k2, p.truth.k2, 1e-7);
    EXPECT_EQ(fit.camera.p1, 0.0);
    EXPECT_EQ(fit.camera.k3, start.k3);
    for (std::size_t v = 0; v < p.truths.size(); ++v) {
      EXPECT_LT(ostrel::testing::rotationErrorDeg(fit.poses[v].rotation, p.truths[v].rotation),
                1e-6);
    }
    EXPECT_LT(fit.cost, 1e-14);
  }
}

}  // namespace
