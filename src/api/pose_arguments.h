// The host's pose records (include/ostrel/detector.h) as the pose stage
// reads them: the camera and the marker's eight corners.
#pragma once

#include "ostrel/detector.h"
#include "pose/pose_records.h"

namespace ostrel {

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

}  // namespace ostrel
