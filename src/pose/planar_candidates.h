// The two poses a plane seen by a camera is ambiguous between: tilted one
// way or mirrored about the line of sight. Both come from the homography's
// first-order behaviour at the plane's origin (the infinitesimal plane
// method), with translations fitted to all points. The single marker's pose
// (its eight corners, the origin at its centre) and the board's pose in
// calibration (any number of points about their centroid) both start here.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "pose/pose_records.h"

namespace ostrel::pose {

// `ideal` are the ideal normalised image points of the points `plane` on
// the plane z = 0; `homography` maps the plane onto them. Nothing when the
// homography puts the origin behind the camera or is singular there.
std::optional<std::array<RigidPose, 2>> planarCandidates(const Mat3 &homography,
                                                         std::span<const Vec2> plane,
                                                         std::span<const Vec2> ideal);

}  // namespace ostrel::pose
