// The host's pose records (include/ostrel/detector.h) as the pose stage
// reads them: the camera and the marker's eight corners, and the checks
// they must pass first.
#pragma once

#include <cmath>

#include "ostrel/detector.h"
#include "pose/pose_records.h"

namespace ostrel {

// Finite numbers throughout, and focal lengths above 0.
inline bool usableCamera(const ostrel_camera &c) {
  if (!std::isfinite(c.fx) || !std::isfinite(c.fy) || !(c.fx > 0.0) || !(c.fy > 0.0)) return false;
  if (!std::isfinite(c.cx) || !std::isfinite(c.cy)) return false;
  for (double k : c.distortion) {
    if (!std::isfinite(k)) return false;
  }
  return true;
}

// Whether the marker's sixteen corner coordinates are all finite.
inline bool finiteCorners(const ostrel_marker &m) {
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      if (!std::isfinite(m.outer[i][k]) || !std::isfinite(m.inner[i][k])) return false;
    }
  }
  return true;
}

inline pose::CameraModel cameraModelOf(const ostrel_camera &c) {
  return {c.fx,
          c.fy,
          c.cx,
          c.cy,
          c.distortion[0],
          c.distortion[1],
          c.distortion[2],
          c.distortion[3],
          c.distortion[4]};
}

// The outer corners, then the inner ones, each in the detector's order.
inline pose::ImageCorners imageCornersOf(const ostrel_marker &m) {
  pose::ImageCorners corners;
  for (int i = 0; i < 4; ++i) {
    corners[i] = {m.outer[i][0], m.outer[i][1]};
    corners[4 + i] = {m.inner[i][0], m.inner[i][1]};
  }
  return corners;
}

// A found pose (a marker's or a board's) as the host's record.
template <class Found>
void writePose(const Found &found, ostrel_pose &pose) {
  for (int k = 0; k < 9; ++k) pose.rotation[k] = found.pose.rotation[k];
  pose.translation[0] = found.pose.translation.x;
  pose.translation[1] = found.pose.translation.y;
  pose.translation[2] = found.pose.translation.z;
  pose.reprojection_error = found.reprojectionError;
}

}  // namespace ostrel
