// The views as calibration works on them: every point a view gave, which
// of its markers and whether the view itself are still in the fit, and its
// current pose.
#pragma once

#include <vector>

#include "calib/calibration_records.h"
#include "calib/camera_refinement.h"

namespace ostrel::calib {

struct WorkingView {
  int index = 0;                   // among the views given
  std::vector<PointMatch> points;  // all of them
  std::vector<int> markers;        // the distinct marker labels, ascending
  std::vector<bool> markerKept;    // one per label
  bool kept = true;
  std::vector<Vec2> board, pixels;  // the kept markers' points
  RigidPose pose;
};

WorkingView workingView(int index, const CalibrationView &view);

// Sets board and pixels to the kept markers' points.
void gatherKeptPoints(WorkingView &view);

// Indices of the kept views, ascending.
std::vector<int> keptViews(const std::vector<WorkingView> &views);

std::vector<ViewPoints> pointsOf(const std::vector<WorkingView> &views,
                                 const std::vector<int> &which);
std::vector<RigidPose> posesOf(const std::vector<WorkingView> &views,
                               const std::vector<int> &which);
void setPoses(std::vector<WorkingView> &views, const std::vector<int> &which,
              const std::vector<RigidPose> &poses);

// Twice the number of points of the views: the number of residuals.
double residualCount(const std::vector<WorkingView> &views, const std::vector<int> &which);

// Root mean square reprojection error of the view's kept points, and of
// each of its markers' points (kept or not, in the order of `markers`),
// under its pose; pixels.
double viewError(const CameraModel &camera, const WorkingView &view);
std::vector<double> markerErrors(const CameraModel &camera, const WorkingView &view);

double median(std::vector<double> values);

}  // namespace ostrel::calib
