/*
 * Scores the joint board estimate and the single-marker estimates on the same synthetic views
 * against each view's known pose. Markers are estimated singly while the view's list of seen
 * markers fills up, and the joint estimate then takes the whole list. A refused estimate is
 * counted and adds no error, so the error lists can be shorter than the number of views or
 * markers.
 */
#include "board_pose_sweep.h"

#include <algorithm>
#include <cmath>

#include "pose/marker_pose.h"
#include "pose/small_algebra.h"

namespace ostrel::testing {

namespace {

double relativeError(const Vec3 &a, const Vec3 &b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) / std::hypot(b.x, b.y, b.z);
}

}  // namespace

int placementFor(const SyntheticView &view, std::size_t seen, int misread, std::size_t boardSize) {
  const int marker = view.markers[seen];
  if (static_cast<int>(seen) >= misread) return marker;
  // Wraps round the board's end: with 12 markers, 9 becomes 14 % 12 = 2.
  return (marker + 5) % static_cast<int>(boardSize);
}

PoseErrors boardPoseSweep(const TestCamera &camera, const std::vector<calib::BoardPlacement> &board,
                          const SceneOptions &options, int misread) {
  PoseErrors e;
  for (const SyntheticView &view : makeViews(camera, board, options)) {
    std::vector<calib::SeenMarker> seen;
    for (std::size_t k = 0; k < view.markers.size(); ++k) {
      seen.push_back({view.corners[k], board[placementFor(view, k, misread, board.size())]});
      // A misread marker is already in the joint estimate's input at this point; only its single
      // estimate is skipped.
      if (static_cast<int>(k) < misread) continue;
      const calib::BoardPlacement &place = board[view.markers[k]];
      const auto single = pose::estimateMarkerPose(view.corners[k], camera.camera, place.side);
      if (!single) {
        ++e.markersRefused;
        continue;
      }
      const Vec3 centre =
          view.truth.translation + multiply(view.truth.rotation, Vec3{place.x, place.y, 0.0});
      e.markerRotationDeg.push_back(rotationErrorDeg(single->pose.rotation, view.truth.rotation));
      e.markerTranslation.push_back(relativeError(single->pose.translation, centre));
    }
    const auto joint = calib::estimateBoardPose(seen, camera.camera);
    if (!joint) {
      ++e.boardsRefused;
      continue;
    }
    e.boardRotationDeg.push_back(rotationErrorDeg(joint->pose.rotation, view.truth.rotation));
    e.boardTranslation.push_back(relativeError(joint->pose.translation, view.truth.translation));
  }
  return e;
}

// Sorts its own copy, so the caller's order stays. No values give 0; {4, 1, 3, 2} gives 0.5 * (2 +
// 3) = 2.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace ostrel::testing
