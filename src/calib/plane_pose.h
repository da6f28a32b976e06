// The pose of a plane from any number of its points seen in the picture:
// the homography of the undistorted points, the two candidates of the
// planar ambiguity (pose/planar_candidates.h, as for a single marker), and
// Levenberg-Marquardt on the pixel reprojection error through the lens
// model (the rounds of pose/damped_refinement.h, with the analytic
// derivatives of calib/board_projection.h and a solver that scales the
// system to a unit diagonal, since the translation steps are not scaled by
// the distance). The board's pose and calibration's per-view start share
// it.
#pragma once

#include <optional>
#include <span>

#include "calib/board_projection.h"
#include "pose/damped_refinement.h"

namespace ostrel::calib {

// Sum over the points of the squared pixel distance between the
// projection of `plane` and `pixels`; +infinity when a point falls behind
// the camera.
double planeReprojectionCost(const CameraModel &camera, const RigidPose &pose,
                             std::span<const Vec2> plane, std::span<const Vec2> pixels);

using PlanePose = pose::RefinedPose;

// The pose refined from `start` (never worse) on the reprojection error.
PlanePose refinePlanePose(const CameraModel &camera, const RigidPose &start,
                          std::span<const Vec2> plane, std::span<const Vec2> pixels);

// The better of the two refined candidates. Nothing when a pixel cannot be
// undistorted, the points are degenerate, or neither candidate gives a
// finite pose.
std::optional<PlanePose> estimatePlanePose(const CameraModel &camera, std::span<const Vec2> plane,
                                           std::span<const Vec2> pixels);

}  // namespace ostrel::calib
