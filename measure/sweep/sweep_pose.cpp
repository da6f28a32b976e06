/*
 * Measures how far the pose computed from one answer's corners lies from the scene's true pose.
 * Answers with inner corners go to this library's estimator, which gets both outlines; the others
 * go to OpenCV's planar solver with the four outer corners. Both work with a marker of side 1, so
 * translations come out in marker sides, and both end in compare. An empty result means that the
 * solver gave no pose.
 */
#include "sweep_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/calib3d.hpp>

#include "ostrel/detector.h"

namespace ostrel::sweep {

using scene::PinholeCamera;
using scene::PlanePose;

namespace {

// The sum of products is the trace of the rotation between both poses, 1 + 2 cos(angle): a trace
// of 1 means 90 degrees. Rounding can push the cosine just past 1, where acos gives NaN, hence the
// clamp. The translation error is a percentage of the true distance.
PoseError compare(const double *rotation, const double *translation, const PlanePose &truth) {
  double trace = 0.0;
  for (int i = 0; i < 9; ++i) trace += rotation[i] * truth.rotation[i];
  const double c = std::clamp((trace - 1.0) / 2.0, -1.0, 1.0);
  const double *t = truth.translation;
  const double d = std::hypot(translation[0] - t[0], translation[1] - t[1], translation[2] - t[2]);
  return {std::acos(c) * 180.0 / std::numbers::pi, 100.0 * d / std::hypot(t[0], t[1], t[2])};
}

// This library's pose frame: outer corner i at (plane point - 0.5) * side,
// the same frame as the scene's truth.
std::optional<PoseError> ownPose(const PinholeCamera &camera, const PlanePose &truth,
                                 const Answer &a) {
  ostrel_marker m{};
  for (int i = 0; i < 4; ++i) {
    m.outer[i][0] = static_cast<float>(a.outer[i].x),
    m.outer[i][1] = static_cast<float>(a.outer[i].y);
    m.inner[i][0] = static_cast<float>(a.inner[i].x),
    m.inner[i][1] = static_cast<float>(a.inner[i].y);
  }
  const ostrel_camera cam{camera.f, camera.f, camera.cx, camera.cy, {0, 0, 0, 0, 0}};
  ostrel_pose pose{};
  if (ostrel_estimate_pose(&m, &cam, 1.0, &pose) != 1) return std::nullopt;
  return compare(pose.rotation, pose.translation, truth);
}

std::optional<PoseError> planarSolverPose(const PinholeCamera &camera, const PlanePose &truth,
                                          const Detector &d, const Answer &a) {
  std::vector<cv::Point3d> object;
  std::vector<cv::Point2d> image;
  for (int i = 0; i < 4; ++i) {
    // The plan pairs each image corner with its own plane corner; a wrong order would yield a
    // turned or mirrored pose.
    object.emplace_back(d.plan[i][0] - 0.5, d.plan[i][1] - 0.5, 0.0);
    image.emplace_back(a.outer[i].x, a.outer[i].y);
  }
  const cv::Matx33d k(camera.f, 0, camera.cx, 0, camera.f, camera.cy, 0, 0, 1);
  cv::Mat rvec, tvec;
  if (!cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) {
    return std::nullopt;
  }
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  const double translation[3] = {tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2)};
  return compare(r.val, translation, truth);
}

}  // namespace

std::optional<PoseError> poseError(const PinholeCamera &camera, const PlanePose &truth,
                                   const Detector &detector, const Answer &answer) {
  if (answer.hasInner) return ownPose(camera, truth, answer);
  return planarSolverPose(camera, truth, detector, answer);
}

}  // namespace ostrel::sweep
