/*
 * Expresses the pose fit as sixteen pixel residuals in six parameters and hands refineDamped its
 * cost, normal equations, linear solve and pose update as callbacks. The cost, the residual vector
 * and both sides of each difference quotient come from residuals, so they all measure the same
 * error. What a parameter means is fixed by moved, so the derivatives and the update step must
 * both go through it with the same scale.
 */
#include "pose/pose_refinement.h"

#include <cmath>
#include <limits>
#include <optional>

#include "pose/lens_model.h"
#include "pose/small_algebra.h"

namespace ostrel::pose {

namespace {

constexpr int residualCount = 2 * cornerCount;
constexpr int parameterCount = 6;

// The pose moved by six parameters: a rotation (Cayley parameters, applied
// on the left) and a translation step in units of the distance, so both
// kinds of parameter have comparable scales.
RigidPose moved(const RigidPose &pose, const double *p, double scale) {
  RigidPose m;
  m.rotation = multiply(cayleyRotation({p[0], p[1], p[2]}), pose.rotation);
  m.translation = pose.translation + scale * Vec3{p[3], p[4], p[5]};
  return m;
}

// Stores projected minus observed, x then y for each corner. On false, out is only partly written
// and must not be used.
bool residuals(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
               const ImageCorners &pixels, double *out) {
  for (int i = 0; i < cornerCount; ++i) {
    const auto p = projectToPixel(camera, multiply(pose.rotation, model[i]) + pose.translation);
    if (!p) return false;
    out[2 * i] = p->x - pixels[i].x;
    out[2 * i + 1] = p->y - pixels[i].y;
  }
  return true;
}

double sumOfSquares(const double *r) {
  double s = 0.0;
  for (int i = 0; i < residualCount; ++i) s += r[i] * r[i];
  return s;
}

// Central differences: every build takes the same steps.
bool jacobian(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
              const ImageCorners &pixels, double scale, double *jac) {
  constexpr double step = 1e-7;
  for (int k = 0; k < parameterCount; ++k) {
    // Zeroed for each k, so that one parameter alone is displaced from the pose being linearised.
    double p[parameterCount] = {};
    double plus[residualCount], minus[residualCount];
    p[k] = step;
    if (!residuals(camera, moved(pose, p, scale), model, pixels, plus)) return false;
    p[k] = -step;
    if (!residuals(camera, moved(pose, p, scale), model, pixels, minus)) return false;
    for (int i = 0; i < residualCount; ++i) {
      // Row-major, one row per residual: the y of corner 1 (i = 3) against parameter 2 lands at 3
      // * 6 + 2 = 20.
      jac[i * parameterCount + k] = (plus[i] - minus[i]) / (2 * step);
    }
  }
  return true;
}

}  // namespace

double reprojectionCost(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
                        const ImageCorners &pixels) {
  double r[residualCount];
  if (!residuals(camera, pose, model, pixels, r)) return std::numeric_limits<double>::infinity();
  return sumOfSquares(r);
}

RefinedPose refinePose(const CameraModel &camera, const RigidPose &start, const ModelCorners &model,
                       const ImageCorners &pixels) {
  // Taken once from the start pose, so a parameter keeps its meaning as the pose moves: at
  // distance 500, p[3] = 0.01 shifts x by 5.
  const double scale = std::sqrt(dot(start.translation, start.translation));
  return refineDamped<parameterCount>(
      start, [&](const RigidPose &pose) { return reprojectionCost(camera, pose, model, pixels); },
      [&](const RigidPose &pose, NormalEquations<parameterCount> &e) {
        double r[residualCount], jac[residualCount * parameterCount];
        if (!residuals(camera, pose, model, pixels, r) ||
            !jacobian(camera, pose, model, pixels, scale, jac)) {
          return false;
        }
        // Each residual is paired with its own row of six derivatives.
        for (int i = 0; i < residualCount; ++i) e.add(jac + i * parameterCount, r[i]);
        return true;
      },
      [](double *system, double *rhs, double *step) {
        return solveLinear(parameterCount, system, rhs, step);
      },
      [&](const RigidPose &pose, const double *step) { return moved(pose, step, scale); });
}

}  // namespace ostrel::pose
