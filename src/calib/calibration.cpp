/*
 * Turns board-to-pixel matches into a camera by a chain of stages: input checks, homographies, a
 * starting camera with poses, a joint fit that leaves out what disagrees, removal of weak lens
 * terms, and a test of the focal lengths. A stage that cannot go on ends the run through
 * `refused`, with a status and a message. Two lists run side by side: `result.views` keeps one
 * entry per view given, while `working` holds the views still in play and shrinks.
 * `WorkingView::index` links them, so outcomes go through it and not through a position in
 * `working`.
 */
#include "calib/calibration.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "calib/camera_start.h"
#include "calib/disagreement.h"
#include "calib/frame_coverage.h"
#include "calib/lens_terms.h"
#include "calib/plane_pose.h"
#include "calib/point_homography.h"

namespace ostrel::calib {

namespace {

// A focal length whose standard error exceeds this fraction of it is not
// determined by the views: they are (nearly) face-on, or too few and alike.
constexpr double largestFocalError = 0.01;
// Shared by three refusals in calibrateCamera: no starting camera, a singular covariance, and a
// focal standard error above the limit.
constexpr const char *undeterminedFocal =
    "the views leave the focal length undetermined: the board faces the camera (or keeps one "
    "direction) in every view; tilt it by 20 to 50 degrees, about different axes, in several "
    "views";

// A single NaN or infinity would spread through the sums of the joint fit into the parameters
// shared by all views, so one bad coordinate refuses the whole input rather than its view.
bool finitePoints(const CalibrationView &view) {
  for (const PointMatch &p : view.points) {
    if (!std::isfinite(p.board.x) || !std::isfinite(p.board.y) || !std::isfinite(p.pixel.x) ||
        !std::isfinite(p.pixel.y)) {
      return false;
    }
  }
  return true;
}

// Callers move their result in, so what earlier stages recorded (view outcomes, conditioning,
// standard errors) still reaches the user next to the reason for the refusal.
CalibrationResult refused(CalibrationResult result, CalibrationStatus status, std::string why) {
  result.status = status;
  result.message = std::move(why);
  return result;
}

// Decimal digits of n, written out here: std::to_string would instantiate
// a table with a unique symbol that the shared library would export.
std::string decimal(std::size_t n) {
  std::string digits;
  // The body runs before the test so that 0 gives "0" and not an empty text. Digits come out
  // lowest first and are put in front: 407 grows as "7", "07", "407".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n > 0);
  return digits;
}

// 1 gives "1 view"; 0 and 3 give "0 views" and "3 views".
std::string counted(std::size_t n, const char *what) {
  return decimal(n) + " " + what + (n == 1 ? "" : "s");
}

// The views with enough points that span a plane, with the homographies
// of their points; the others are marked in `result`.
std::vector<WorkingView> viewsWithHomographies(std::span<const CalibrationView> views,
                                               CalibrationResult &result,
                                               std::vector<Mat3> &homographies) {
  std::vector<WorkingView> working;
  for (int v = 0; v < static_cast<int>(views.size()); ++v) {
    if (static_cast<int>(views[v].points.size()) < minimumPointsPerView) {
      result.views[v].outcome = ViewOutcome::tooFewPoints;
      continue;
    }
    WorkingView w = workingView(v, views[v]);
    const auto h = fitPointHomography(w.board, w.pixels);
    if (!h) {
      result.views[v].outcome = ViewOutcome::degenerateHomography;
      continue;
    }
    // Both lists grow together, after the last `continue`, so `homographies[k]` belongs to
    // `working[k]`; cameraStart relies on that pairing.
    homographies.push_back(*h);
    working.push_back(std::move(w));
  }
  return working;
}

// The views' and markers' outcomes, the figures over the kept points and
// the coverage, into `result`.
void report(const JointFit &fit, const std::vector<WorkingView> &views,
            const CalibrationOptions &options, CalibrationResult &result) {
  double cost = 0.0;
  std::size_t points = 0;
  std::vector<std::span<const Vec2>> usedPixels;
  std::vector<RigidPose> usedPoses;
  for (const WorkingView &v : views) {
    ViewReport &r = result.views[v.index];
    // Filled in for left-out views too, so that their error can be compared with the others'. A
    // view with no points left gets 0 instead of a mean over nothing.
    r.rms = v.board.empty() ? 0.0 : viewError(fit.camera, v);
    r.pointsUsed = 0;
    if (!v.kept) {
      // A view can fall out because dropping markers left it too small (7 points remain) or
      // because it disagrees while still large enough (40 remain); the remaining count tells
      // which.
      r.outcome = static_cast<int>(v.board.size()) < minimumPointsPerView
                      ? ViewOutcome::tooFewPoints
                      : ViewOutcome::disagrees;
      continue;
    }
    r.outcome = ViewOutcome::used;
    r.pointsUsed = static_cast<int>(v.board.size());
    r.pose = v.pose;
    // `errors[k]` belongs to `v.markers[k]`. The `continue` above means that markers are listed as
    // dropped just for views that were kept.
    const std::vector<double> errors = markerErrors(fit.camera, v);
    for (std::size_t k = 0; k < v.markers.size(); ++k) {
      if (!v.markerKept[k]) result.droppedMarkers.push_back({v.index, v.markers[k], errors[k]});
    }
    cost += planeReprojectionCost(fit.camera, v.pose, v.board, v.pixels);
    points += v.board.size();
    usedPixels.push_back(v.pixels);
    usedPoses.push_back(v.pose);
  }
  result.camera = fit.camera;
  // The cost sums x and y residuals but is divided by the number of points, so this is a distance
  // per point: one point off by 3 and 4 pixels has cost 25 and gives 5. With no kept view it would
  // be 0/0; calibrateCamera refuses too few agreeing views before it gets here.
  result.rms = std::sqrt(cost / static_cast<double>(points));
  result.viewsUsed = static_cast<int>(usedPoses.size());
  result.pointsUsed = static_cast<int>(points);
  result.coverage = frameCoverage(usedPixels, usedPoses, options.width, options.height);
}

}  // namespace

// The switch has no default label, so compilers can warn when a new status is not handled; a value
// outside the enumeration falls through to "unknown". The texts are literals, which the caller
// must not free.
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
  // Sized before any check, so that a refusal also carries one report per view. Entries start as
  // `used`; in a refused result that means no more than that no stage marked the view.
  result.views.resize(views.size());
  if (options.width <= 0 || options.height <= 0) {
    return refused(std::move(result), CalibrationStatus::invalidInput, "the frame size is not set");
  }
  // An empty list passes this test and is refused by the view count below.
  if (!std::all_of(views.begin(), views.end(), finitePoints)) {
    return refused(std::move(result), CalibrationStatus::invalidInput,
                   "a point is not a finite number");
  }
  const std::string needed = "calibration needs at least " + counted(minimumViews, "view") +
                             ": two fix the focal lengths and principal point exactly, with "
                             "nothing left to check them or to fix the lens";
  if (static_cast<int>(views.size()) < minimumViews) {
    return refused(std::move(result), CalibrationStatus::tooFewViews,
                   counted(views.size(), "view") + " given; " + needed);
  }

  std::vector<Mat3> homographies;
  std::vector<WorkingView> working = viewsWithHomographies(views, result, homographies);
  if (static_cast<int>(working.size()) < minimumViews) {
    // One sparse view is enough to blame the points. With 4 views given, one of 5 points and one
    // whose points lie on a line, 2 are usable and the status is tooFewPoints; had both been
    // degenerate it would be tooFewViews.
    const bool sparse = std::any_of(result.views.begin(), result.views.end(),
                                    [](auto &r) { return r.outcome == ViewOutcome::tooFewPoints; });
    const std::string usable = counted(working.size(), "view") + " of " +
                               counted(views.size(), "view") + " have at least " +
                               decimal(minimumPointsPerView) + " points that span the board; " +
                               needed;
    return refused(std::move(result),
                   sparse ? CalibrationStatus::tooFewPoints : CalibrationStatus::tooFewViews,
                   usable);
  }

  // Must run while `working` and `homographies` still match; the removal below shortens `working`
  // alone.
  const CameraStart start = cameraStart(working, homographies, options.width, options.height);
  result.conditioning = start.conditioning;
  if (!start.camera) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  // `withoutPose` holds ascending positions in `working`, so erasing from the back keeps the
  // remaining ones valid: for {1, 3}, erasing 1 first would move view 3 to position 2. The outcome
  // is written before the erase because the view's index is read from the entry.
  for (auto k = start.withoutPose.rbegin(); k != start.withoutPose.rend(); ++k) {
    result.views[working[*k].index].outcome = ViewOutcome::noPose;
    working.erase(working.begin() + *k);
  }

  FreeParameters free = widestParameters(options);
  const AgreedFit agreed =
      fitLeavingOutDisagreement(*start.camera, working, free, minimumViews, minimumPointsPerView);
  if (agreed.failure == AgreementFailure::noFit) {
    return refused(std::move(result), CalibrationStatus::noFit,
                   "the refinement found no camera that keeps every point in front of it");
  }
  if (agreed.failure == AgreementFailure::tooFewViews) {
    return refused(
        std::move(result), CalibrationStatus::tooFewViews,
        counted(keptViews(working).size(), "view") + " agree with each other; " + needed);
  }
  // This may hold further terms at zero, so the standard errors, the focal test and the flags at
  // the end must come after it to describe the final set of free parameters.
  const JointFit fit = dropInsignificantTerms(agreed.fit, working, free, options);
  // A singular covariance leaves some parameter wholly undetermined.
  if (!standardErrors(fit, working, free, result.standardErrors)) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  // The worse of the two relative errors decides. At a focal length of 1000 pixels, a standard
  // error of 8 gives 0.008 and passes, while 12 gives 0.012 and is refused.
  const double focalSpread = std::fmax(result.standardErrors[fx] / fit.camera.fx,
                                       result.standardErrors[fy] / fit.camera.fy);
  // Written as a negated comparison so that a NaN spread is refused too.
  if (!(focalSpread <= largestFocalError)) {
    return refused(std::move(result), CalibrationStatus::degenerateViews, undeterminedFocal);
  }
  // The camera is first written into the result here, so a refused result keeps its default
  // camera.
  report(fit, working, options, result);
  result.status = CalibrationStatus::calibrated;
  result.k3Estimated = free[k3];
  // p1 stands for the pair, since one option governs both tangential terms.
  result.tangentialEstimated = free[p1];
  return result;
}

}  // namespace ostrel::calib
