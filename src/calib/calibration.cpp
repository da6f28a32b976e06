#include "calib/calibration.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "calib/camera_refinement.h"
#include "calib/closed_form_camera.h"
#include "calib/frame_coverage.h"
#include "calib/plane_pose.h"
#include "calib/point_homography.h"

namespace ostrel::calib {

namespace {

constexpr double medianFactor = 3.0;
constexpr double errorFloor = 1.0;  // pixels
constexpr int rejectionRounds = 6;
// Below this the closed form's system has more than one solution to
// working precision (see ClosedFormCamera::conditioning).
constexpr double smallestConditioning = 0.01;
// A focal length whose standard error exceeds this fraction of it is not
// determined by the views: they are (nearly) face-on, or too few and alike.
constexpr double largestFocalError = 0.01;
constexpr const char *undeterminedFocal =
    "the views leave the focal length undetermined: the board faces the camera (or keeps one "
    "direction) in every view; tilt it by 20 to 50 degrees, about different axes, in several "
    "views";

// A view still in the fit: its points (a dropped marker's taken out) and
// its pose.
struct WorkingView {
  int index = 0;
  std::vector<Vec2> board, pixels;
  std::vector<int> markers;
  RigidPose pose;
};

bool finitePoints(const CalibrationView &view) {
  for (const PointMatch &p : view.points) {
    if (!std::isfinite(p.board.x) || !std::isfinite(p.board.y) || !std::isfinite(p.pixel.x) ||
        !std::isfinite(p.pixel.y)) {
      return false;
    }
  }
  return true;
}

CalibrationResult refused(CalibrationResult result, CalibrationStatus status, std::string why) {
  result.status = status;
  result.message = std::move(why);
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<ViewPoints> pointsOf(const std::vector<WorkingView> &views) {
  std::vector<ViewPoints> points;
  for (const WorkingView &v : views) points.push_back({v.board, v.pixels});
  return points;
}

std::vector<RigidPose> posesOf(const std::vector<WorkingView> &views) {
  std::vector<RigidPose> poses;
  for (const WorkingView &v : views) poses.push_back(v.pose);
  return poses;
}

// The views with enough points that span a plane, with the homographies
// of their points; the others are marked in `result`.
std::vector<WorkingView> viewsWithHomographies(std::span<const CalibrationView> views,
                                               CalibrationResult &result,
                                               std::vector<Mat3> &homographies) {
  std::vector<WorkingView> working;
  for (int v = 0; v < static_cast<int>(views.size()); ++v) {
    const auto &points = views[v].points;
    if (static_cast<int>(points.size()) < minimumPointsPerView) {
      result.views[v].outcome = ViewOutcome::tooFewPoints;
      continue;
    }
    WorkingView w;
    w.index = v;
    for (const PointMatch &p : points) {
      w.board.push_back(p.board);
      w.pixels.push_back(p.pixel);
      w.markers.push_back(p.marker);
    }
    const auto h = fitPointHomography(w.board, w.pixels);
    if (!h) {
      result.views[v].outcome = ViewOutcome::degenerateHomography;
      continue;
    }
    homographies.push_back(*h);
    working.push_back(std::move(w));
  }
  return working;
}

// Each view's pose under the closed-form camera; views without one are
// marked and removed.
void startPoses(const CameraModel &camera, std::vector<WorkingView> &views,
                CalibrationResult &result) {
  std::vector<WorkingView> kept;
  for (WorkingView &v : views) {
    const auto pose = estimatePlanePose(camera, v.board, v.pixels);
    if (!pose) {
      result.views[v.index].outcome = ViewOutcome::noPose;
      continue;
    }
    v.pose = pose->pose;
    kept.push_back(std::move(v));
  }
  views = std::move(kept);
}

// Focal lengths to start from, in units of the frame's width (horizontal
// views of 90 to 28 degrees), when the closed form finds no camera: strong
// barrel distortion bends the homographies of nearly face-on views until
// the conic is no longer positive definite.
constexpr double nominalFocals[] = {0.5, 0.7, 1.0, 1.4, 2.0};

// The camera, of those with a nominal focal length and the principal point
// at the frame's centre, whose joint fit of lens and poses ends lowest, with
// the views' poses set from it; nothing when none gives every view a pose.
std::optional<CameraModel> bestNominalStart(std::vector<WorkingView> &views,
                                            const CalibrationOptions &options) {
  const FreeParameters base{true, true, true, true, true, true, false, false, false};
  std::optional<CameraFit> best;
  for (double focal : nominalFocals) {
    const double f = focal * options.width;
    const CameraModel camera{f, f, 0.5 * options.width, 0.5 * options.height, 0, 0, 0, 0, 0};
    std::vector<RigidPose> poses;
    for (const WorkingView &v : views) {
      const auto pose = estimatePlanePose(camera, v.board, v.pixels);
      if (!pose) break;
      poses.push_back(pose->pose);
    }
    if (poses.size() != views.size()) continue;
    const CameraFit fit = refineCamera(camera, std::move(poses), pointsOf(views), base);
    if (std::isfinite(fit.cost) && (!best || fit.cost < best->cost)) best = fit;
  }
  if (!best) return std::nullopt;
  for (std::size_t k = 0; k < views.size(); ++k) views[k].pose = best->poses[k];
  return best->camera;
}

// Root mean square error of each marker of a view (points without a label
// form one group), as (marker, error) in ascending marker order.
std::vector<std::pair<int, double>> markerErrors(const CameraModel &camera, const WorkingView &v) {
  std::map<int, std::pair<double, int>> sums;
  for (std::size_t i = 0; i < v.board.size(); ++i) {
    const double cost = planeReprojectionCost(camera, v.pose, std::span(&v.board[i], 1),
                                              std::span(&v.pixels[i], 1));
    auto &s = sums[v.markers[i]];
    s.first += cost;
    s.second += 1;
  }
  std::vector<std::pair<int, double>> errors;
  for (const auto &[marker, s] : sums) errors.push_back({marker, std::sqrt(s.first / s.second)});
  return errors;
}

double viewError(const CameraModel &camera, const WorkingView &v) {
  return std::sqrt(planeReprojectionCost(camera, v.pose, v.board, v.pixels) /
                   static_cast<double>(v.board.size()));
}

// Leaves out the markers far off the rest; true when any was.
bool dropDisagreeingMarkers(const CameraModel &camera, std::vector<WorkingView> &views,
                            CalibrationResult &result) {
  std::vector<std::vector<std::pair<int, double>>> errors;
  std::vector<double> all;
  for (const WorkingView &v : views) {
    errors.push_back(markerErrors(camera, v));
    for (const auto &e : errors.back()) all.push_back(e.second);
  }
  const double limit = std::fmax(medianFactor * median(all), errorFloor);
  bool dropped = false;
  for (std::size_t k = 0; k < views.size(); ++k) {
    WorkingView &v = views[k];
    for (const auto &[marker, error] : errors[k]) {
      if (error <= limit) continue;
      result.droppedMarkers.push_back({v.index, marker, error});
      dropped = true;
      std::size_t out = 0;
      for (std::size_t i = 0; i < v.board.size(); ++i) {
        if (v.markers[i] == marker) continue;
        v.board[out] = v.board[i], v.pixels[out] = v.pixels[i], v.markers[out] = v.markers[i];
        ++out;
      }
      v.board.resize(out), v.pixels.resize(out), v.markers.resize(out);
    }
  }
  std::vector<WorkingView> kept;
  for (WorkingView &v : views) {
    if (static_cast<int>(v.board.size()) < minimumPointsPerView) {
      result.views[v.index].outcome = ViewOutcome::tooFewPoints;
    } else {
      kept.push_back(std::move(v));
    }
  }
  views = std::move(kept);
  return dropped;
}

// Leaves out the views far off the rest; true when any was.
bool dropDisagreeingViews(const CameraModel &camera, std::vector<WorkingView> &views,
                          CalibrationResult &result) {
  std::vector<double> errors;
  for (const WorkingView &v : views) errors.push_back(viewError(camera, v));
  const double limit = std::fmax(medianFactor * median(errors), errorFloor);
  std::vector<WorkingView> kept;
  for (std::size_t k = 0; k < views.size(); ++k) {
    if (errors[k] <= limit) {
      kept.push_back(std::move(views[k]));
    } else {
      result.views[views[k].index].outcome = ViewOutcome::disagrees;
      result.views[views[k].index].rms = errors[k];
    }
  }
  const bool dropped = kept.size() != views.size();
  views = std::move(kept);
  return dropped;
}

enum Parameter { fx, fy, cx, cy, k1, k2, p1, p2, k3 };

// The parameters the joint fit moves while views and markers are left
// out: every lens term that may be estimated, so that a lens the narrower
// model cannot follow does not make good markers look disagreeing.
FreeParameters widestParameters(const CalibrationOptions &options) {
  FreeParameters free{true, true, true, true, true, true, true, true, true};
  free[p1] = free[p2] = options.tangential != LensTerm::fixed;
  free[k3] = options.k3 != LensTerm::fixed;
  return free;
}

// The chi-square values a term's share of the error must exceed at the
// 0.1 % level, for one and two degrees of freedom.
constexpr double significantIncrease[3] = {0.0, 10.83, 13.82};

struct JointFit {
  CameraModel camera;
  double cost = 0.0;
};

int freeCount(const FreeParameters &free) {
  return static_cast<int>(std::count(free.begin(), free.end(), true));
}

// Holds at zero each lens term left to the views that they do not show:
// k3 first, then p1 and p2, each refitted without the term and held at
// zero when the squared error rises by no more than chance would, the
// noise variance taken from the widest model's residuals.
JointFit dropInsignificantTerms(JointFit fit, std::vector<WorkingView> &views, FreeParameters &free,
                                const CalibrationOptions &options) {
  const std::vector<ViewPoints> points = pointsOf(views);
  std::size_t residuals = 0;
  for (const WorkingView &v : views) residuals += 2 * v.board.size();
  const double degrees = static_cast<double>(residuals) -
                         static_cast<double>(freeCount(free) + 6 * static_cast<int>(views.size()));
  if (!(degrees > 0.0) || !(fit.cost > 0.0)) return fit;
  const double variance = fit.cost / degrees;
  const struct {
    LensTerm choice;
    std::vector<Parameter> parameters;
  } terms[] = {{options.k3, {k3}}, {options.tangential, {p1, p2}}};
  for (const auto &term : terms) {
    if (term.choice != LensTerm::whenSignificant) continue;
    FreeParameters narrower = free;
    double start[cameraParameterCount];
    cameraParameters(fit.camera, start);
    for (Parameter p : term.parameters) narrower[p] = false, start[p] = 0.0;
    const CameraFit trial =
        refineCamera(cameraFromParameters(start), posesOf(views), points, narrower);
    if (!std::isfinite(trial.cost)) continue;
    const double increase = (trial.cost - fit.cost) / variance;
    if (increase > significantIncrease[term.parameters.size()]) continue;
    free = narrower;
    fit = {trial.camera, trial.cost};
    for (std::size_t k = 0; k < views.size(); ++k) views[k].pose = trial.poses[k];
  }
  return fit;
}

// The standard errors of the camera's parameters at the fit.
bool standardErrors(const JointFit &fit, const std::vector<WorkingView> &views,
                    const FreeParameters &free, std::array<double, 9> &errors) {
  const std::vector<ViewPoints> points = pointsOf(views);
  NormalEquations equations;
  std::array<double, cameraParameterCount * cameraParameterCount> covariance;
  if (!buildNormalEquations(fit.camera, posesOf(views), points, free, equations) ||
      !cameraCovariance(equations, free, covariance)) {
    return false;
  }
  std::size_t residuals = 0;
  for (const WorkingView &v : views) residuals += 2 * v.board.size();
  const double degrees = static_cast<double>(residuals) -
                         static_cast<double>(freeCount(free) + 6 * static_cast<int>(views.size()));
  if (!(degrees > 0.0)) return false;
  const double variance = fit.cost / degrees;
  for (int k = 0; k < cameraParameterCount; ++k) {
    errors[k] = std::sqrt(std::fmax(0.0, covariance[k * cameraParameterCount + k]) * variance);
  }
  return true;
}

std::string count(std::size_t n, const char *what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

const char *statusText(CalibrationStatus status) {
  switch (status) {
    case CalibrationStatus::calibrated:
      return "calibrated";
    case CalibrationStatus::invalidInput:
      return "invalid input";
    case CalibrationStatus::tooFewViews:
      return "too few views";
    case CalibrationStatus::tooFewPoints:
      return "too few points per view";
    case CalibrationStatus::degenerateViews:
      return "degenerate views";
    case CalibrationStatus::noFit:
      return "no camera fits the views";
  }
  return "unknown";
}

CalibrationResult calibrateCamera(std::span<const CalibrationView> views,
                                  const CalibrationOptions &options) {
  CalibrationResult result;
  result.views.resize(views.size());
  if (options.width <= 0 || options.height <= 0) {
    return refused(std::move(result), CalibrationStatus::invalidInput, "the frame size is not set");
  }
  for (const CalibrationView &v : views) {
    if (!finitePoints(v)) {
      return refused(std::move(result), CalibrationStatus::invalidInput,
                     "a point is not a finite number");
    }
  }
  const std::string needed = "calibration needs at least " + count(minimumViews, "view") +
                             ": two fix the focal lengths and principal point exactly, with "
                             "nothing left to check them or to fix the lens";
  if (static_cast<int>(views.size()) < minimumViews) {
    return refused(std::move(result), CalibrationStatus::tooFewViews,
                   count(views.size(), "view") + " given; " + needed);
  }

  std::vector<Mat3> homographies;
  std::vector<WorkingView> working = viewsWithHomographies(views, result, homographies);
  if (static_cast<int>(working.size()) < minimumViews) {
    const auto sparse = std::count_if(result.views.begin(), result.views.end(), [](auto &r) {
      return r.outcome == ViewOutcome::tooFewPoints;
    });
    if (sparse > 0) {
      return refused(std::move(result), CalibrationStatus::tooFewPoints,
                     count(working.size(), "view") + " of " + count(views.size(), "view") +
                         " have at least " + std::to_string(minimumPointsPerView) +
                         " points that span the board; " + needed);
    }
    return refused(std::move(result), CalibrationStatus::tooFewViews,
                   count(working.size(), "view") + " of " + count(views.size(), "view") +
                       " have points that span the board; " + needed);
  }

  const ClosedFormCamera closedForm = closedFormCamera(homographies, options.width, options.height);
  result.conditioning = closedForm.conditioning;
  if (!(closedForm.conditioning >= smallestConditioning)) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  std::optional<CameraModel> start;
  if (closedForm.found) {
    start = closedForm.camera;
    startPoses(*start, working, result);
  } else {
    start = bestNominalStart(working, options);
  }
  if (!start) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  if (static_cast<int>(working.size()) < minimumViews) {
    return refused(
        std::move(result), CalibrationStatus::tooFewViews,
        count(working.size(), "view") + " fit a pose under the closed-form camera; " + needed);
  }

  FreeParameters free = widestParameters(options);
  JointFit fit{*start, 0.0};
  for (int round = 0; round < rejectionRounds; ++round) {
    const CameraFit refined = refineCamera(fit.camera, posesOf(working), pointsOf(working), free);
    if (!std::isfinite(refined.cost)) {
      return refused(std::move(result), CalibrationStatus::noFit,
                     "the refinement found no camera that keeps every point in front of it");
    }
    fit = {refined.camera, refined.cost};
    for (std::size_t k = 0; k < working.size(); ++k) working[k].pose = refined.poses[k];
    if (round + 1 == rejectionRounds) break;
    if (!dropDisagreeingMarkers(fit.camera, working, result) &&
        !dropDisagreeingViews(fit.camera, working, result)) {
      break;
    }
    if (static_cast<int>(working.size()) < minimumViews) {
      return refused(std::move(result), CalibrationStatus::tooFewViews,
                     count(working.size(), "view") + " agree with each other; " + needed);
    }
  }
  fit = dropInsignificantTerms(fit, working, free, options);
  const CameraModel &camera = fit.camera;
  // A singular covariance leaves some parameter wholly undetermined.
  if (!standardErrors(fit, working, free, result.standardErrors)) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  const double focalSpread =
      std::fmax(result.standardErrors[fx] / camera.fx, result.standardErrors[fy] / camera.fy);
  if (!(focalSpread <= largestFocalError)) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }

  double cost = 0.0;
  std::size_t pointCount = 0;
  std::vector<std::span<const Vec2>> usedPixels;
  std::vector<RigidPose> usedPoses;
  for (const WorkingView &v : working) {
    ViewReport &report = result.views[v.index];
    report.outcome = ViewOutcome::used;
    report.rms = viewError(camera, v);
    report.pointsUsed = static_cast<int>(v.board.size());
    report.pose = v.pose;
    cost += planeReprojectionCost(camera, v.pose, v.board, v.pixels);
    pointCount += v.board.size();
    usedPixels.push_back(v.pixels);
    usedPoses.push_back(v.pose);
  }
  result.status = CalibrationStatus::calibrated;
  result.camera = camera;
  result.k3Estimated = free[k3];
  result.tangentialEstimated = free[p1];
  result.rms = std::sqrt(cost / static_cast<double>(pointCount));
  result.viewsUsed = static_cast<int>(working.size());
  result.pointsUsed = static_cast<int>(pointCount);
  result.coverage = frameCoverage(usedPixels, usedPoses, options.width, options.height);
  return result;
}

}  // namespace ostrel::calib
