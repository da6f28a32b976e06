// The two poses a square seen by a camera is ambiguous between: the plane
// tilted one way or mirrored about the line of sight. Both come from the
// homography's first-order behaviour at the marker's centre (the
// infinitesimal plane method), with translations fitted to all corners.
#pragma once

#include <array>
#include <optional>

#include "pose/pose_records.h"

namespace ostrel::pose {

// `image` are the ideal normalised points of `model`; `homography` maps the
// model plane to them. Nothing when the homography puts the centre behind
// the camera or is singular there.
std::optional<std::array<RigidPose, 2>> planarCandidates(const Mat3 &homography,
                                                         const ModelCorners &model,
                                                         const ImageCorners &image);

// The translation that best fits the ideal points for a given rotation
// (linear least squares on the projection equations).
std::optional<Vec3> fitTranslation(const Mat3 &rotation, const ModelCorners &model,
                                   const ImageCorners &image);

}  // namespace ostrel::pose
