// The camera's focal lengths and principal point in closed form from the
// homographies of several views of a plane (no skew, no lens distortion):
// each view's homography H = K [r1 r2 t] makes h1 and h2 the images of two
// orthogonal directions of equal length, which gives two linear equations
// in the image of the absolute conic B = K^-T K^-1; K follows from B.
#pragma once

#include <span>

#include "pose/pose_records.h"

namespace ostrel::calib {

struct ClosedFormCamera {
  bool found = false;
  pose::CameraModel camera;  // distortion zero
  // How well the views determine B: the second smallest singular value of
  // the (row-normalised) linear system over its largest. Near zero when
  // the equations leave more than one solution, as when every view faces
  // the camera (face-on views say nothing about the focal length).
  double conditioning = 0.0;
};

// `homographies` map board coordinates to pixels; the frame's size
// normalises the pixels, so that the system's entries are of one scale.
// Not found when the views are too few (two at least), the system is
// undetermined, or its solution is no camera (B not positive definite: the
// views disagree).
ClosedFormCamera closedFormCamera(std::span<const Mat3> homographies, int width, int height);

}  // namespace ostrel::calib
