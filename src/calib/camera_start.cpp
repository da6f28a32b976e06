#include "calib/camera_start.h"

#include <cmath>

#include "calib/closed_form_camera.h"
#include "calib/plane_pose.h"

namespace ostrel::calib {

namespace {

// Below this the closed form's system has more than one solution to
// working precision: the views are (nearly) face-on or parallel.
constexpr double smallestConditioning = 0.01;

// Focal lengths to start from, in units of the frame's width (horizontal
// views of 90 to 28 degrees), when the closed form finds no camera: strong
// barrel distortion bends the homographies of nearly face-on views until
// the conic is no longer positive definite.
constexpr double nominalFocals[] = {0.5, 0.7, 1.0, 1.4, 2.0};

// The camera, of those with a nominal focal length and the principal point
// at the frame's centre, whose joint fit (k1, k2 free) ends lowest, with the
// views' poses from that fit; nothing when none gives every view a pose.
std::optional<CameraModel> bestNominalStart(std::vector<WorkingView> &views, int width,
                                            int height) {
  const FreeParameters radial{true, true, true, true, true, true, false, false, false};
  const std::vector<int> all = keptViews(views);
  std::optional<CameraFit> best;
  for (double focal : nominalFocals) {
    const double f = focal * width;
    const CameraModel camera{f, f, 0.5 * width, 0.5 * height, 0, 0, 0, 0, 0};
    std::vector<RigidPose> poses;
    for (const WorkingView &v : views) {
      const auto pose = estimatePlanePose(camera, v.board, v.pixels);
      if (!pose) break;
      poses.push_back(pose->pose);
    }
    if (poses.size() != views.size()) continue;
    const CameraFit fit = refineCamera(camera, std::move(poses), pointsOf(views, all), radial);
    if (std::isfinite(fit.cost) && (!best || fit.cost < best->cost)) best = fit;
  }
  if (!best) return std::nullopt;
  setPoses(views, all, best->poses);
  return best->camera;
}

}  // namespace

CameraStart cameraStart(std::vector<WorkingView> &views, const std::vector<Mat3> &homographies,
                        int width, int height) {
  CameraStart start;
  const ClosedFormCamera closedForm = closedFormCamera(homographies, width, height);
  start.conditioning = closedForm.conditioning;
  if (!(closedForm.conditioning >= smallestConditioning)) return start;
  if (!closedForm.found) {
    start.camera = bestNominalStart(views, width, height);
    return start;
  }
  start.camera = closedForm.camera;
  for (int k = 0; k < static_cast<int>(views.size()); ++k) {
    const auto pose = estimatePlanePose(closedForm.camera, views[k].board, views[k].pixels);
    if (pose) {
      views[k].pose = pose->pose;
    } else {
      start.withoutPose.push_back(k);
    }
  }
  return start;
}

}  // namespace ostrel::calib
