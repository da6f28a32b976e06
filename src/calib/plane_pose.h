// The pose of a plane from any number of its points seen in the picture:
// the homography of the undistorted points, the two candidates of the
// planar ambiguity, and Levenberg-Marquardt on the pixel reprojection error
// through the lens model. The board's pose and calibration's per-view start
// share it.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "calib/board_projection.h"

namespace ostrel::calib {

// The two poses the homography's first-order behaviour at the plane's
// origin allows (the plane tilted one way or mirrored about the line of
// sight), each with the translation that best fits all points. `ideal` are
// the ideal normalised image points of `plane`; `homography` maps the plane
// onto them. Nothing when the origin maps behind the camera or the
// homography is singular there.
std::optional<std::array<RigidPose, 2>> planeCandidates(const Mat3 &homography,
                                                        std::span<const Vec2> plane,
                                                        std::span<const Vec2> ideal);

// Sum over the points of the squared pixel distance between the
// projection of `plane` and `pixels`; +infinity when a point falls behind
// the camera.
double planeReprojectionCost(const CameraModel &camera, const RigidPose &pose,
                             std::span<const Vec2> plane, std::span<const Vec2> pixels);

struct PlanePose {
  RigidPose pose;
  double cost = 0.0;  // sum of squared pixel distances
};

// The pose refined from `start` (never worse) on the reprojection error.
PlanePose refinePlanePose(const CameraModel &camera, const RigidPose &start,
                          std::span<const Vec2> plane, std::span<const Vec2> pixels);

// The better of the two refined candidates. Nothing when a pixel cannot be
// undistorted, the points are degenerate, or neither candidate gives a
// finite pose.
std::optional<PlanePose> estimatePlanePose(const CameraModel &camera, std::span<const Vec2> plane,
                                           std::span<const Vec2> pixels);

}  // namespace ostrel::calib
