#include "calib/disagreement.h"

#include <algorithm>
#include <cmath>

#include "calib/robust_plane_pose.h"

namespace ostrel::calib {

namespace {

constexpr double medianFactor = 3.0;
constexpr double errorFloor = 1.0;  // pixels
constexpr int fitLimit = 6;

double limitFor(const std::vector<double> &errors) {
  return std::fmax(medianFactor * median(errors), errorFloor);
}

struct Verdict {
  std::vector<std::vector<bool>> markerKept;
  std::vector<bool> viewKept;
  std::vector<RigidPose> poses;
};

// The view's markers that agree with its own pose refitted under `camera`
// with disagreeing markers left out (as for a board's pose); that pose is
// set in `view`. Nothing kept when no pose fits.
std::vector<bool> agreeingMarkers(const CameraModel &camera, WorkingView &view) {
  std::vector<std::vector<Vec2>> board(view.markers.size()), pixels(view.markers.size());
  for (const PointMatch &p : view.points) {
    const auto k =
        std::lower_bound(view.markers.begin(), view.markers.end(), p.marker) - view.markers.begin();
    board[k].push_back(p.board);
    pixels[k].push_back(p.pixel);
  }
  std::vector<PointGroup> groups;
  for (std::size_t k = 0; k < board.size(); ++k) groups.push_back({board[k], pixels[k]});
  std::vector<bool> kept(view.markers.size(), false);
  const auto robust = robustPlanePose(camera, groups);
  if (!robust) return kept;
  for (int k : robust->kept) kept[k] = true;
  view.pose = robust->fit.pose;
  return kept;
}

// Which markers and views agree with the fit.
Verdict judge(const CameraModel &camera, const std::vector<WorkingView> &views, int minimumPoints) {
  std::vector<std::vector<double>> errors;
  std::vector<double> keptMarkerErrors;
  for (const WorkingView &v : views) {
    errors.push_back(markerErrors(camera, v));
    if (!v.kept) continue;
    for (std::size_t k = 0; k < v.markers.size(); ++k) {
      if (v.markerKept[k]) keptMarkerErrors.push_back(errors.back()[k]);
    }
  }
  const double markerLimit = limitFor(keptMarkerErrors);

  Verdict verdict;
  verdict.viewKept.assign(views.size(), false);
  std::vector<double> viewErrors(views.size(), 0.0), keptViewErrors;
  for (std::size_t i = 0; i < views.size(); ++i) {
    WorkingView v = views[i];
    const bool allAgree =
        std::all_of(errors[i].begin(), errors[i].end(), [&](double e) { return e <= markerLimit; });
    // A kept view whose markers all agree keeps them; any other has its
    // pose refitted on its own, leaving out the markers that disagree.
    std::vector<bool> kept(v.markers.size(), true);
    if (!v.kept || !allAgree) kept = agreeingMarkers(camera, v);
    const auto agreeing = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), true));
    // A view most of whose markers disagree disagrees as a whole; its
    // markers stay as they were.
    const bool majority = 2 * agreeing >= v.markers.size();
    if (majority) v.markerKept = kept;
    verdict.markerKept.push_back(v.markerKept);
    verdict.poses.push_back(v.pose);
    gatherKeptPoints(v);
    if (!majority || static_cast<int>(v.board.size()) < minimumPoints) continue;
    viewErrors[i] = viewError(camera, v);
    verdict.viewKept[i] = true;
    if (views[i].kept) keptViewErrors.push_back(viewErrors[i]);
  }
  const double viewLimit = limitFor(keptViewErrors);
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (verdict.viewKept[i] && !(viewErrors[i] <= viewLimit)) verdict.viewKept[i] = false;
  }
  return verdict;
}

bool applyVerdict(const Verdict &verdict, std::vector<WorkingView> &views) {
  bool changed = false;
  for (std::size_t i = 0; i < views.size(); ++i) {
    WorkingView &v = views[i];
    changed |= v.kept != verdict.viewKept[i] || v.markerKept != verdict.markerKept[i];
    v.kept = verdict.viewKept[i];
    v.markerKept = verdict.markerKept[i];
    v.pose = verdict.poses[i];
    gatherKeptPoints(v);
  }
  return changed;
}

}  // namespace

AgreedFit fitLeavingOutDisagreement(const CameraModel &start, std::vector<WorkingView> &views,
                                    const FreeParameters &free, int minimumViews,
                                    int minimumPoints) {
  AgreedFit result{{start, 0.0}, AgreementFailure::none};
  for (int fit = 1;; ++fit) {
    const std::vector<int> kept = keptViews(views);
    if (static_cast<int>(kept.size()) < minimumViews) {
      result.failure = AgreementFailure::tooFewViews;
      return result;
    }
    const CameraFit refined =
        refineCamera(result.fit.camera, posesOf(views, kept), pointsOf(views, kept), free);
    if (!std::isfinite(refined.cost)) {
      result.failure = AgreementFailure::noFit;
      return result;
    }
    result.fit = {refined.camera, refined.cost};
    setPoses(views, kept, refined.poses);
    if (fit == fitLimit) break;
    if (!applyVerdict(judge(result.fit.camera, views, minimumPoints), views)) break;
  }
  return result;
}

}  // namespace ostrel::calib
