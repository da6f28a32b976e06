/*
 * Finds the pose that carries flat points into the camera, given where they appear in the picture.
 * estimatePlanePose takes its starts from a homography of the undistorted points, has
 * refinePlanePose improve them against the measured pixels, and moves the winner back to the
 * caller's origin. Points and pixels are paired by index throughout.
 */
#include "calib/plane_pose.h"

#include <limits>
#include <vector>

#include "calib/dense_algebra.h"
#include "calib/point_homography.h"
#include "pose/lens_model.h"
#include "pose/planar_candidates.h"

namespace ostrel::calib {

double planeReprojectionCost(const CameraModel &camera, const RigidPose &pose,
                             std::span<const Vec2> plane, std::span<const Vec2> pixels) {
  double cost = 0.0;
  for (std::size_t i = 0; i < plane.size(); ++i) {
    Vec2 p;
    if (!projectBoardPoint(camera, pose, plane[i], p, nullptr)) {
      // One point that cannot be projected makes the whole pose infinitely bad; skipping the point
      // would let a pose look better for having fewer terms.
      return std::numeric_limits<double>::infinity();
    }
    const double dx = p.x - pixels[i].x, dy = p.y - pixels[i].y;
    cost += dx * dx + dy * dy;
  }
  return cost;
}

PlanePose refinePlanePose(const CameraModel &camera, const RigidPose &start,
                          std::span<const Vec2> plane, std::span<const Vec2> pixels) {
  constexpr int n = poseParameterCount;
  return pose::refineDamped<n>(
      start,
      [&](const RigidPose &pose) { return planeReprojectionCost(camera, pose, plane, pixels); },
      [&](const RigidPose &pose, pose::NormalEquations<n> &e) {
        for (std::size_t i = 0; i < plane.size(); ++i) {
          Vec2 p;
          ProjectionDerivatives d;
          if (!projectBoardPoint(camera, pose, plane[i], p, &d)) return false;
          // The residual is projected minus measured, matching derivatives of the projected point;
          // with the sign turned round, the step would go uphill.
          e.add(d.pose[0], p.x - pixels[i].x);
          e.add(d.pose[1], p.y - pixels[i].y);
        }
        return true;
      },
      [](double *system, double *rhs, double *step) {
        // solveSymmetric takes the right-hand side in `step` and leaves the solution there, hence
        // the copy.
        for (int k = 0; k < n; ++k) step[k] = rhs[k];
        return solveSymmetric(n, system, step);
      },
      [](const RigidPose &pose, const double *step) { return movedPose(pose, step); });
}

std::optional<PlanePose> estimatePlanePose(const CameraModel &camera, std::span<const Vec2> plane,
                                           std::span<const Vec2> pixels) {
  // A homography has eight unknowns and each pair gives two equations, hence four pairs. The check
  // also keeps the averages from dividing by zero and pixels[i] in range.
  if (plane.size() < 4 || plane.size() != pixels.size()) return std::nullopt;
  // The plane's points about their centroid: the candidates are taken at
  // the plane's origin, which is then the middle of what is seen.
  double mx = 0.0, my = 0.0;
  for (const Vec2 &p : plane) mx += p.x, my += p.y;
  mx /= static_cast<double>(plane.size()), my /= static_cast<double>(plane.size());
  std::vector<Vec2> centred(plane.size()), ideal(plane.size());
  for (std::size_t i = 0; i < plane.size(); ++i) {
    centred[i] = {plane[i].x - mx, plane[i].y - my};
    const auto p = pose::undistort(camera, pose::normalisedFromPixel(camera, pixels[i]));
    if (!p) return std::nullopt;
    ideal[i] = *p;
  }
  const auto homography = fitPointHomography(centred, ideal);
  if (!homography) return std::nullopt;
  const auto candidates = pose::planarCandidates(*homography, centred, ideal);
  if (!candidates) return std::nullopt;
  auto best = pose::betterRefined(*candidates, [&](const RigidPose &candidate) {
    return refinePlanePose(camera, candidate, centred, pixels);
  });
  if (!best) return std::nullopt;
  // Back to the plane's own origin: X_camera = R (X - m) + T = R X + (T - R m).
  const Vec3 shift = multiply(best->pose.rotation, Vec3{mx, my, 0.0});
  // With R the identity, m = (2, 1) and T = (0, 0, 5), the translation becomes (-2, -1, 5), and
  // the plane point (2, 1) still lands at (0, 0, 5).
  best->pose.translation = best->pose.translation - shift;
  return best;
}

}  // namespace ostrel::calib
