/*
 * Estimates one pose for a board from all its markers. Markers that cannot be used are filtered
 * out first, the rest become groups of matching board and image points, and robustPlanePose fits
 * them and says which groups it kept. The fit is then accepted or refused by the face it shows and
 * by its error relative to the markers' size in the picture.
 */
#include "calib/board_pose.h"

#include <array>
#include <cmath>

#include "calib/robust_plane_pose.h"
#include "pose/lens_model.h"
#include "pose/marker_pose.h"

namespace ostrel::calib {

namespace {

bool undistortable(const CameraModel &camera, const SeenMarker &marker) {
  for (const Vec2 &p : marker.corners) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (!pose::undistort(camera, pose::normalisedFromPixel(camera, p))) return false;
  }
  // The comparison is false for NaN and isfinite stops infinity, so only a positive finite side
  // passes.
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
  // Positions in this list number the groups below, while its values index the caller's markers.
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
    // z is dropped because boardCorners puts every corner on the plane z = 0.
    for (int i = 0; i < pose::cornerCount; ++i) board[k][i] = {model[i].x, model[i].y};
    groups.push_back({board[k], markers[candidates[k]].corners});
  }
  const auto fit = robustPlanePose(camera, groups);
  if (!fit || !pose::showsPrintedFace(fit->fit.pose)) return std::nullopt;

  BoardPose result{fit->fit.pose, 0.0, {}};
  double side = 0.0;
  for (int k : fit->kept) {
    // Maps a group number back to the caller's index: if marker 1 of three was filtered out,
    // candidates is {0, 2} and kept group 1 is marker 2.
    result.usedMarkers.push_back(candidates[k]);
    side += pose::outerSideInImage(markers[candidates[k]].corners);
  }
  side /= static_cast<double>(fit->kept.size());
  // Eight corners a marker: two kept markers give 16 points, so a cost of 64 becomes an error of 2
  // pixels.
  const double pointCount = static_cast<double>(fit->kept.size() * pose::cornerCount);
  result.reprojectionError = std::sqrt(fit->fit.cost / pointCount);
  // As for one marker, relative to the markers' mean side.
  if (!(result.reprojectionError <= pose::largestFittingError * side)) return std::nullopt;
  return result;
}

}  // namespace ostrel::calib
