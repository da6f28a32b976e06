// Where the joint refinement starts: the closed-form camera from the
// views' homographies and each view's pose under it, or, when the closed
// form finds no camera, the best of a few nominal cameras.
#pragma once

#include <optional>
#include <vector>

#include "calib/working_views.h"

namespace ostrel::calib {

struct CameraStart {
  std::optional<CameraModel> camera;  // nothing: the views leave the focal length undetermined
  double conditioning = 0.0;          // of the closed form (ClosedFormCamera::conditioning)
  std::vector<int> withoutPose;       // views (by index in `views`) no pose fits under it
};

// `homographies[k]` maps views[k]'s board points to its pixels. Sets the
// views' poses; the caller removes the views listed in `withoutPose`.
CameraStart cameraStart(std::vector<WorkingView> &views, const std::vector<Mat3> &homographies,
                        int width, int height);

}  // namespace ostrel::calib
