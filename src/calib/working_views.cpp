/*
 * Keeps the bookkeeping of calibration views: which markers count, which points follow from that,
 * and how well each view fits. workingView builds a record, and gatherKeptPoints must run again
 * whenever markerKept changes, because viewError, pointsOf and residualCount read the gathered
 * lists. The functions that take `which` follow its order, so their results line up element by
 * element when given the same list.
 */
#include "calib/working_views.h"

#include <algorithm>
#include <cmath>

#include "calib/plane_pose.h"

namespace ostrel::calib {

// The pose is not estimated here; it has to be set before viewError or markerErrors means
// anything.
WorkingView workingView(int index, const CalibrationView &view) {
  WorkingView w;
  w.index = index;
  w.points = view.points;
  for (const PointMatch &p : view.points) w.markers.push_back(p.marker);
  // std::unique removes only neighbouring repeats, so sorting comes first: labels 7, 3, 7 become
  // 3, 7. The binary searches by label rely on the same order.
  std::sort(w.markers.begin(), w.markers.end());
  w.markers.erase(std::unique(w.markers.begin(), w.markers.end()), w.markers.end());
  w.markerKept.assign(w.markers.size(), true);
  gatherKeptPoints(w);
  return w;
}

void gatherKeptPoints(WorkingView &view) {
  view.board.clear();
  view.pixels.clear();
  for (const PointMatch &p : view.points) {
    // The position found is used without checking for a match, so `markers` must contain the label
    // of every point. With markers 3, 7, a point labelled 7 reads markerKept[1].
    const auto at = std::lower_bound(view.markers.begin(), view.markers.end(), p.marker);
    if (!view.markerKept[at - view.markers.begin()]) continue;
    view.board.push_back(p.board);
    view.pixels.push_back(p.pixel);
  }
}

// These are positions in `views`, not the `index` field, which refers to the views originally
// given.
std::vector<int> keptViews(const std::vector<WorkingView> &views) {
  std::vector<int> kept;
  for (int k = 0; k < static_cast<int>(views.size()); ++k) {
    if (views[k].kept) kept.push_back(k);
  }
  return kept;
}

std::vector<ViewPoints> pointsOf(const std::vector<WorkingView> &views,
                                 const std::vector<int> &which) {
  std::vector<ViewPoints> points;
  for (int k : which) points.push_back({views[k].board, views[k].pixels});
  return points;
}

std::vector<RigidPose> posesOf(const std::vector<WorkingView> &views,
                               const std::vector<int> &which) {
  std::vector<RigidPose> poses;
  for (int k : which) poses.push_back(views[k].pose);
  return poses;
}

// The counterpart of posesOf: `poses` needs an entry for each element of `which`, in the same
// order.
void setPoses(std::vector<WorkingView> &views, const std::vector<int> &which,
              const std::vector<RigidPose> &poses) {
  for (std::size_t i = 0; i < which.size(); ++i) views[which[i]].pose = poses[i];
}

double residualCount(const std::vector<WorkingView> &views, const std::vector<int> &which) {
  double count = 0.0;
  for (int k : which) count += 2.0 * static_cast<double>(views[k].board.size());
  return count;
}

// Needs at least one kept point, since their number is the divisor; a point that cannot be
// projected makes the error infinite.
double viewError(const CameraModel &camera, const WorkingView &view) {
  return std::sqrt(planeReprojectionCost(camera, view.pose, view.board, view.pixels) /
                   static_cast<double>(view.board.size()));
}

std::vector<double> markerErrors(const CameraModel &camera, const WorkingView &view) {
  std::vector<double> sums(view.markers.size(), 0.0), counts(view.markers.size(), 0.0);
  for (const PointMatch &p : view.points) {
    const auto k =
        std::lower_bound(view.markers.begin(), view.markers.end(), p.marker) - view.markers.begin();
    // Each point is measured alone, as a span of length one, so that its squared distance can be
    // added to its own marker's sum.
    sums[k] +=
        planeReprojectionCost(camera, view.pose, std::span(&p.board, 1), std::span(&p.pixel, 1));
    counts[k] += 1.0;
  }
  // No count is zero, because the labels were collected from these same points. Squared distances
  // 4, 0, 0 and 4 give sqrt(8 / 4), about 1.41 pixels.
  for (std::size_t k = 0; k < sums.size(); ++k) sums[k] = std::sqrt(sums[k] / counts[k]);
  return sums;
}

// Takes a copy because sorting reorders it; an empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace ostrel::calib
