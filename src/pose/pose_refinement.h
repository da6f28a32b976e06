// Levenberg-Marquardt on the reprojection error: the pose whose corners,
// projected through the camera with its lens distortion, land nearest to the
// observed pixels, by the rounds of pose/damped_refinement.h. The
// derivatives are central differences of the residuals, so that the minimum
// found depends on the residuals and not on the derivatives' last digits;
// the translation steps in units of the distance, so that both kinds of
// parameter have comparable scales, and the damped system is solved by
// Gaussian elimination (pose/small_algebra.h). The board's plane pose in
// calibration refines by the same rounds with the analytic derivatives that
// its camera refinement needs anyway (calib/board_projection.h).
#pragma once

#include "pose/damped_refinement.h"
#include "pose/pose_records.h"

namespace ostrel::pose {

// Sum over the corners of the squared pixel distance between the
// projection of `model` and `pixels`; +infinity when a corner falls behind
// the camera.
double reprojectionCost(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
                        const ImageCorners &pixels);

// The refined pose (never worse than `start`) and its cost.
RefinedPose refinePose(const CameraModel &camera, const RigidPose &start, const ModelCorners &model,
                       const ImageCorners &pixels);

}  // namespace ostrel::pose
