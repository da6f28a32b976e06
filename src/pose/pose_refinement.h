// Levenberg-Marquardt on the reprojection error: the pose whose corners,
// projected through the camera with its lens distortion, land nearest to the
// observed pixels.
#pragma once

#include "pose/pose_records.h"

namespace ostrel::pose {

// Sum over the corners of the squared pixel distance between the
// projection of `model` and `pixels`; +infinity when a corner falls behind
// the camera.
double reprojectionCost(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
                        const ImageCorners &pixels);

// The refined pose (never worse than `start`) and its cost.
struct RefinedPose {
  RigidPose pose;
  double cost = 0.0;
};

RefinedPose refinePose(const CameraModel &camera, const RigidPose &start, const ModelCorners &model,
                       const ImageCorners &pixels);

}  // namespace ostrel::pose
