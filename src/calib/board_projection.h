// Where a point of a planar board appears in the picture, with the
// derivatives that calibration and the board's pose refine with: by the
// camera's nine parameters and by a pose's six (a rotation step and a
// translation step).
#pragma once

#include "pose/pose_records.h"

namespace ostrel::calib {

using pose::CameraModel;
using pose::RigidPose;

// The camera's parameters in the order the refinement numbers them.
inline constexpr int cameraParameterCount = 9;  // fx, fy, cx, cy, k1, k2, p1, p2, k3
inline constexpr int poseParameterCount = 6;    // Cayley step w (on the left), translation step

// d(u, v) / d(parameter): row 0 for u, row 1 for v.
struct ProjectionDerivatives {
  double camera[2][cameraParameterCount];
  double pose[2][poseParameterCount];
};

// The pixel of board point (x, y, 0) seen from `pose`; false when it is not
// in front of the camera. `derivatives` (may be null) receives the
// derivatives at the current parameters: for the pose, of
// rotation = cayley(w) pose.rotation, translation = pose.translation + dt,
// taken at w = dt = 0.
bool projectBoardPoint(const CameraModel &camera, const RigidPose &pose, Vec2 board, Vec2 &pixel,
                       ProjectionDerivatives *derivatives);

// The camera moved by a step of its nine parameters.
CameraModel movedCamera(const CameraModel &camera, const double *step);

// The pose moved by a step of its six parameters.
RigidPose movedPose(const RigidPose &pose, const double *step);

// The camera's nine parameters as an array, in the order above, and back.
void cameraParameters(const CameraModel &camera, double *out);
CameraModel cameraFromParameters(const double *parameters);

}  // namespace ostrel::calib
