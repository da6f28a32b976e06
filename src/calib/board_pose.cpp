#include "calib/board_pose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calib/plane_pose.h"
#include "pose/lens_model.h"
#include "pose/marker_pose.h"

namespace ostrel::calib {

namespace {

constexpr double medianFactor = 3.0;
constexpr double errorFloor = 1.0;  // pixels
constexpr int roundLimit = 5;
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

// Every corner of the markers `used`, on the board and in the picture.
struct PointSet {
  std::vector<Vec2> board, pixels;
};

PointSet pointsOf(std::span<const SeenMarker> markers, const std::vector<int> &used) {
  PointSet s;
  for (int m : used) {
    const pose::ModelCorners model = boardCorners(markers[m].placement);
    for (int i = 0; i < pose::cornerCount; ++i) {
      s.board.push_back({model[i].x, model[i].y});
      s.pixels.push_back(markers[m].corners[i]);
    }
  }
  return s;
}

// Root mean square of one marker's corners under `pose`; +infinity when
// one falls behind the camera.
double markerError(const CameraModel &camera, const RigidPose &pose, const SeenMarker &marker) {
  const pose::ModelCorners model = boardCorners(marker.placement);
  Vec2 board[pose::cornerCount];
  for (int i = 0; i < pose::cornerCount; ++i) board[i] = {model[i].x, model[i].y};
  const double cost = planeReprojectionCost(camera, pose, board, marker.corners);
  return std::sqrt(cost / pose::cornerCount);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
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

  std::vector<int> used = candidates;
  std::optional<PlanePose> fit;
  for (int round = 1;; ++round) {
    const PointSet points = pointsOf(markers, used);
    fit = estimatePlanePose(camera, points.board, points.pixels);
    if (!fit) return std::nullopt;
    if (round == roundLimit) break;
    std::vector<double> errors(markers.size(), std::numeric_limits<double>::infinity());
    std::vector<double> keptErrors;
    for (int m : candidates) errors[m] = markerError(camera, fit->pose, markers[m]);
    for (int m : used) keptErrors.push_back(errors[m]);
    const double limit = std::fmax(medianFactor * median(keptErrors), errorFloor);
    std::vector<int> next;
    for (int m : candidates) {
      if (errors[m] <= limit) next.push_back(m);
    }
    if (next == used || next.empty()) break;
    used = std::move(next);
  }

  if (!showsPrintedFace(fit->pose)) return std::nullopt;
  const double pointCount = static_cast<double>(used.size() * pose::cornerCount);
  const double rms = std::sqrt(fit->cost / pointCount);
  double side = 0.0;
  for (int m : used) side += outerSideInImage(markers[m].corners);
  side /= static_cast<double>(used.size());
  if (!(rms <= largestFittingError * side)) return std::nullopt;
  return BoardPose{fit->pose, rms, used};
}

}  // namespace ostrel::calib
