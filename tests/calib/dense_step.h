// The refinement's damped step solved the straightforward way: the whole
// Jacobian of every residual by every parameter (the camera's nine, then
// six per view), its dense normal equations, and Gaussian elimination. The
// Schur-complement step of calib/camera_refinement is checked against it,
// and the calibration comparison times the two.
#pragma once

#include <span>
#include <vector>

#include "calib/camera_refinement.h"

namespace ostrel::testing {

// The step for `damping` (each diagonal entry d becomes d + damping (d +
// 1e-12); fixed parameters get unit rows and zero steps), camera first, then
// each view's six. Empty when the system is singular.
std::vector<double> denseDampedStep(const pose::CameraModel &camera,
                                    std::span<const pose::RigidPose> poses,
                                    std::span<const calib::ViewPoints> views,
                                    const calib::FreeParameters &free, double damping);

// The camera block of the inverse of the dense J^T J.
std::vector<double> denseCameraCovariance(const pose::CameraModel &camera,
                                          std::span<const pose::RigidPose> poses,
                                          std::span<const calib::ViewPoints> views,
                                          const calib::FreeParameters &free);

}  // namespace ostrel::testing
