/*
 * Moves a starting pose in small steps for as long as its projected corners get closer to the
 * observed pixels. In each round refinePose linearises the residuals around the best pose so far,
 * solves a damped system for a six-parameter step and keeps the moved pose only if
 * reprojectionCost drops. The camera enters through residuals alone, whose failure becomes an
 * infinite cost that no trial can win with.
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
constexpr int iterationLimit = 60;

// The pose moved by six parameters: a rotation (Cayley parameters, applied
// on the left) and a translation step in units of the distance, so both
// kinds of parameter have comparable scales.
RigidPose moved(const RigidPose &pose, const double *p, double scale) {
  RigidPose m;
  // The turn leaves the translation alone, so the marker pivots about its own origin.
  m.rotation = multiply(cayleyRotation({p[0], p[1], p[2]}), pose.rotation);
  m.translation = pose.translation + scale * Vec3{p[3], p[4], p[5]};
  return m;
}

// Writes x differences at even indices and y differences at odd ones. It stops at the first corner
// that does not project, leaving out partly filled, so callers must discard it on false.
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

// Central differences: every build takes the same steps, and the minimum
// found depends on the residuals, not on the derivatives' last digits.
bool jacobian(const CameraModel &camera, const RigidPose &pose, const ModelCorners &model,
              const ImageCorners &pixels, double scale, double *jac) {
  constexpr double step = 1e-7;
  for (int k = 0; k < parameterCount; ++k) {
    double p[parameterCount] = {};
    double plus[residualCount], minus[residualCount];
    p[k] = step;
    if (!residuals(camera, moved(pose, p, scale), model, pixels, plus)) return false;
    p[k] = -step;
    if (!residuals(camera, moved(pose, p, scale), model, pixels, minus)) return false;
    for (int i = 0; i < residualCount; ++i) {
      // One row per residual, one column per parameter; refinePose indexes it the same way.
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
  RefinedPose best{start, reprojectionCost(camera, start, model, pixels)};
  // A start that cannot be projected comes back unchanged with its infinite cost.
  if (!std::isfinite(best.cost)) return best;
  // Fixed for the whole run, so a translation parameter means the same in jacobian and in the
  // trial step.
  const double scale = std::sqrt(dot(start.translation, start.translation));
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterationLimit && best.cost > 0.0; ++iteration) {
    double r[residualCount], jac[residualCount * parameterCount];
    if (!residuals(camera, best.pose, model, pixels, r) ||
        !jacobian(camera, best.pose, model, pixels, scale, jac)) {
      break;
    }
    double jtj[parameterCount * parameterCount] = {}, jtr[parameterCount] = {};
    for (int i = 0; i < residualCount; ++i) {
      for (int a = 0; a < parameterCount; ++a) {
        // Accumulates the negated gradient, so the solution is a step downhill.
        jtr[a] -= jac[i * parameterCount + a] * r[i];
        for (int b = 0; b < parameterCount; ++b) {
          jtj[a * parameterCount + b] += jac[i * parameterCount + a] * jac[i * parameterCount + b];
        }
      }
    }
    // Try steps of growing damping until one lowers the cost.
    bool improved = false;
    while (!improved && damping < 1e12) {
      double system[parameterCount * parameterCount], rhs[parameterCount], step[parameterCount];
      // solveLinear overwrites its input, so each retry needs a fresh copy of jtj.
      for (int k = 0; k < parameterCount * parameterCount; ++k) system[k] = jtj[k];
      for (int k = 0; k < parameterCount; ++k) {
        // Damping grows with each parameter's own curvature; the 1e-12 keeps the diagonal above
        // zero for a parameter that moves no corner.
        system[k * parameterCount + k] += damping * (jtj[k * parameterCount + k] + 1e-12);
        rhs[k] = jtr[k];
      }
      if (!solveLinear(parameterCount, system, rhs, step)) {
        damping *= 10;
        continue;
      }
      const RigidPose trial = moved(best.pose, step, scale);
      const double cost = reprojectionCost(camera, trial, model, pixels);
      if (cost < best.cost) {
        const double gain = best.cost - cost;
        best = {trial, cost};
        // The lower damping carries into the next round; from 1e-3, a success gives 1e-4 and a
        // failure 1e-2.
        damping = std::fmax(damping / 10, 1e-9);
        improved = true;
        // The relative term ends the run once gains sink to rounding level, the absolute one when
        // the cost itself is almost zero.
        if (gain <= 1e-14 * cost + 1e-24) return best;
      } else {
        damping *= 10;
      }
    }
    if (!improved) break;
  }
  return best;
}

}  // namespace ostrel::pose
