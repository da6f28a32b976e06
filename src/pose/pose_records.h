// Plain records of the pose estimation: the camera, a pose and a marker's
// corners, all in double precision, on the points and matrices of
// core/geometry.h.
#pragma once

#include <array>
#include <cmath>

#include "core/geometry.h"

namespace ostrel::pose {

// A pinhole camera with the five-coefficient lens model: radial k1, k2, k3
// and tangential p1, p2, applied to normalised coordinates.
struct CameraModel {
  double fx = 1.0, fy = 1.0, cx = 0.0, cy = 0.0;
  double k1 = 0.0, k2 = 0.0, p1 = 0.0, p2 = 0.0, k3 = 0.0;
};

// Marker coordinates to camera coordinates: X_camera = rotation X_marker + translation.
struct RigidPose {
  Mat3 rotation = identity3;
  Vec3 translation;
};

inline bool isFinite(const RigidPose &p) {
  for (double v : p.rotation) {
    if (!std::isfinite(v)) return false;
  }
  return std::isfinite(p.translation.x) && std::isfinite(p.translation.y) &&
         std::isfinite(p.translation.z);
}

// The eight corners of one marker: the outer four, then the inner four.
inline constexpr int cornerCount = 8;
using ImageCorners = std::array<Vec2, cornerCount>;
using ModelCorners = std::array<Vec3, cornerCount>;
using PlanePoints = std::array<Vec2, cornerCount>;

// The model corners on their plane: (x, y) of each, z being 0 there.
inline PlanePoints planeOf(const ModelCorners &model) {
  PlanePoints plane;
  for (int i = 0; i < cornerCount; ++i) plane[i] = {model[i].x, model[i].y};
  return plane;
}

}  // namespace ostrel::pose
