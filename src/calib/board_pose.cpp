#include "calib/board_pose.h"

#include <array>
#include <cmath>

#include "calib/robust_plane_pose.h"
#include "pose/lens_model.h"
#include "pose/marker_pose.h"

namespace ostrel::calib {

namespace {

// As for one marker: a pose whose corners land, on average, more than this
// fraction of the markers' side from the observed ones explains nothing.
constexpr double largestFittingError = 0.1;

bool showsPrintedFace(const RigidPose &p) {
  const Mat3 &r = p.rotation;
  const Vec3 &t = p.translation;
  return r[2] * t.x + r[5] * t.y + r[8] * t.z > 0.0;
}

double outerSideInImage(const pose::ImageCorners &c) {
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = c[i], b = c[(i + 1) % 4];
    sum += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  }
  return sum / 4;
}

bool undistortable(const CameraModel &camera, const SeenMarker &marker) {
  for (const Vec2 &p : marker.corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (!pose::undistort(camera, pose::normalisedFromPixel(camera, p))) return false;
  }
  return marker.placement.side > 0.0 && std::isfinite(marker.placement.side) &&
         std::isfinite(marker.placement.x) && std::isfinite(marker.placement.y);
}

}  // namespace

pose::ModelCorners boardCorners(const BoardPlacement &placement) {
  pose::ModelCorners corners = pose::markerModel(placement.side);
  for (Vec3 &c : corners) c = {c.x + placement.x, c.y + placement.y, 0.0};
  return corners;
}

std::optional<BoardPose> estimateBoardPose(std::span<const SeenMarker> markers,
                                           const CameraModel &camera) {
  std::vector<int> candidates;
  for (int m = 0; m < static_cast<int>(markers.size()); ++m) {
    if (undistortable(camera, markers[m])) candidates.push_back(m);
  }
  if (candidates.empty()) return std::nullopt;
  // Each candidate's corners, on the board and in the picture, as a group.
  std::vector<std::array<Vec2, pose::cornerCount>> board(candidates.size());
  std::vector<PointGroup> groups;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const pose::ModelCorners model = boardCorners(markers[candidates[k]].placement);
    for (int i = 0; i < pose::cornerCount; ++i) board[k][i] = {model[i].x, model[i].y};
    groups.push_back({board[k], markers[candidates[k]].corners});
  }
  const auto fit = robustPlanePose(camera, groups);
  if (!fit || !showsPrintedFace(fit->fit.pose)) return std::nullopt;

  BoardPose result{fit->fit.pose, 0.0, {}};
  double side = 0.0;
  for (int k : fit->kept) {
    result.usedMarkers.push_back(candidates[k]);
    side += outerSideInImage(markers[candidates[k]].corners);
  }
  side /= static_cast<double>(fit->kept.size());
  const double pointCount = static_cast<double>(fit->kept.size() * pose::cornerCount);
  result.reprojectionError = std::sqrt(fit->fit.cost / pointCount);
  if (!(result.reprojectionError <= largestFittingError * side)) return std::nullopt;
  return result;
}

}  // namespace ostrel::calib
