// The camera's lens: the five-coefficient model on normalised coordinates,
// forwards (where an ideal ray lands in the picture) and backwards (which
// ideal ray a picture point belongs to).
#pragma once

#include <optional>

#include "pose/pose_records.h"

namespace ostrel::pose {

// Normalised ideal coordinates to normalised distorted ones.
Vec2 distort(const CameraModel &camera, Vec2 ideal);

// The distortion of `ideal` with its Jacobian d(distorted) / d(ideal), the
// slope that Newton's method in undistort follows.
struct Distortion {
  Vec2 value;
  double dxdx, dxdy, dydx, dydy;
};

Distortion distortWithJacobian(const CameraModel &camera, Vec2 ideal);

// The ideal point whose distortion is `distorted`, found by Newton's method
// from the distorted point itself; nothing when the iteration does not
// settle on a point that distorts back to within 1e-12 (a lens so strong
// that the model folds over there).
std::optional<Vec2> undistort(const CameraModel &camera, Vec2 distorted);

// Pixel coordinates to normalised distorted ones, and back.
Vec2 normalisedFromPixel(const CameraModel &camera, Vec2 pixel);
Vec2 pixelFromNormalised(const CameraModel &camera, Vec2 normalised);

// Where a camera-frame point appears in pixels; nothing for a point not in
// front of the camera.
std::optional<Vec2> projectToPixel(const CameraModel &camera, Vec3 point);

}  // namespace ostrel::pose
