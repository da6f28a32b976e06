// The joint fit of camera and poses with what disagrees left out. After
// each fit, a view whose markers' root mean square errors are all within
// max(3 x the median over the kept markers of the kept views, 1 pixel)
// keeps every marker; any other view has its pose refitted under the fitted
// camera, leaving out markers as the board's pose does
// (robust_plane_pose.h), and keeps only the markers that pose keeps. A view
// that keeps fewer than half of its markers, or whose kept points' error
// exceeds max(3 x the median over the kept views, 1 pixel), is left out.
// Views and markers left out are judged again after every fit, and come
// back when they agree; the fit is repeated until nothing changes, at most
// six times.
#pragma once

#include <vector>

#include "calib/working_views.h"

namespace ostrel::calib {

struct JointFit {
  CameraModel camera;
  double cost = 0.0;  // sum of squared residuals of the kept points, pixels^2
};

enum class AgreementFailure {
  none,
  noFit,        // some point fell behind the camera in every step
  tooFewViews,  // fewer than `minimumViews` views agree
};

struct AgreedFit {
  JointFit fit;
  AgreementFailure failure = AgreementFailure::none;
};

// From `start` and the views' poses; updates the views' kept flags, kept
// points and poses.
AgreedFit fitLeavingOutDisagreement(const CameraModel &start, std::vector<WorkingView> &views,
                                    const FreeParameters &free, int minimumViews,
                                    int minimumPoints);

}  // namespace ostrel::calib
