// The pose of a plane from groups of its points (a marker's corners each)
// with the groups that disagree with the rest left out: of the poses fitted
// to each group alone and to all groups together, the one under which the
// median of the groups' root mean square reprojection errors is smallest
// keeps every group whose error is at most max(3 x that median, 1 pixel);
// the pose is then refitted to the kept groups and the rule applied again
// under it (the median taken over the kept groups) until the kept set no
// longer changes, at most five fits. With fewer than three groups none is
// left out: two that disagree have no majority.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "calib/plane_pose.h"

namespace ostrel::calib {

struct PointGroup {
  std::span<const Vec2> board;
  std::span<const Vec2> pixels;
};

struct RobustPose {
  PlanePose fit;               // over the kept groups' points
  std::vector<int> kept;       // indices of the groups kept, ascending
  std::vector<double> errors;  // each group's error under the pose, pixels
};

// Nothing when no group set gives a pose (too few points, degenerate, or
// pixels that cannot be undistorted).
std::optional<RobustPose> robustPlanePose(const CameraModel &camera,
                                          std::span<const PointGroup> groups);

}  // namespace ostrel::calib
