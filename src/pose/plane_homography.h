// The homography from the marker's plane to ideal normalised image
// coordinates, fitted to the corner pairs by least squares: h8 = 1 and the
// eight other entries from the normal equations of the conditioned pairs
// (pose/homography_conditioning.h). The calibration's fit of many points
// (calib/point_homography.h) solves for all nine entries instead.
#pragma once

#include <optional>

#include "pose/pose_records.h"

namespace ostrel::pose {

// `model` holds the corners on the marker's plane (z = 0), `image` the ideal
// normalised image points they map to. Nothing when the points are
// degenerate (collinear, coincident) or the plane's origin maps to infinity.
std::optional<Mat3> fitPlaneHomography(const ModelCorners &model, const ImageCorners &image);

// Where the homography maps the plane's origin, and its Jacobian there
// (row-major 2 x 2: d(u, v) / d(x, y)).
struct OriginImage {
  Vec2 point;
  double jacobian[4];
};

OriginImage originImage(const Mat3 &homography);

}  // namespace ostrel::pose
