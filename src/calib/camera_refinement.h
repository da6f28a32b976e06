// Levenberg-Marquardt over every view of a calibration at once: the
// camera's nine parameters and each view's pose, on the pixel reprojection
// error of all points. The normal equations have one 6 x 6 block per view,
// coupled only through the camera's parameters, so each step eliminates the
// views' blocks (the Schur complement) and solves a 9 x 9 system: the work
// grows with the number of views, not with its cube.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "calib/board_projection.h"

namespace ostrel::calib {

// One view's points: on the board and where they are seen.
struct ViewPoints {
  std::span<const Vec2> board;
  std::span<const Vec2> pixels;
};

// Which of the camera's parameters (in cameraParameters' order) the
// refinement moves; the others keep their starting values.
using FreeParameters = std::array<bool, cameraParameterCount>;

// J^T J and -J^T r of the reprojection residuals at one set of parameters,
// kept by block. Fixed parameters have zero rows and columns.
struct NormalEquations {
  struct ViewBlock {
    std::array<double, poseParameterCount * poseParameterCount> pose{};
    std::array<double, cameraParameterCount * poseParameterCount> coupling{};  // camera x pose
    std::array<double, poseParameterCount> gradient{};
  };
  std::array<double, cameraParameterCount * cameraParameterCount> camera{};
  std::array<double, cameraParameterCount> cameraGradient{};
  std::vector<ViewBlock> views;
  double cost = 0.0;  // sum of squared residuals, pixels^2
};

// False when a point falls behind the camera.
bool buildNormalEquations(const CameraModel &camera, std::span<const RigidPose> poses,
                          std::span<const ViewPoints> views, const FreeParameters &free,
                          NormalEquations &equations);

struct RefinementStep {
  std::array<double, cameraParameterCount> camera{};
  std::vector<std::array<double, poseParameterCount>> poses;
};

// The step of the damped system: each diagonal entry d becomes
// d + damping (d + 1e-12). False when the system is not positive definite.
bool solveDampedStep(const NormalEquations &equations, double damping, const FreeParameters &free,
                     RefinementStep &step);

// (J^T J)^-1 restricted to the camera's parameters: times the residuals'
// variance, the covariance of the camera's estimate. Zero rows and columns
// for fixed parameters. False when the system is singular.
bool cameraCovariance(const NormalEquations &equations, const FreeParameters &free,
                      std::array<double, cameraParameterCount * cameraParameterCount> &covariance);

struct CameraFit {
  CameraModel camera;
  std::vector<RigidPose> poses;
  double cost = 0.0;  // sum of squared residuals, pixels^2
  int iterations = 0;
};

// The refined camera and poses, never worse than the start.
CameraFit refineCamera(const CameraModel &camera, std::vector<RigidPose> poses,
                       std::span<const ViewPoints> views, const FreeParameters &free);

// Sum of squared residuals of every view; +infinity when a point falls
// behind the camera.
double totalCost(const CameraModel &camera, std::span<const RigidPose> poses,
                 std::span<const ViewPoints> views);

}  // namespace ostrel::calib
