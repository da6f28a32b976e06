// Levenberg-Marquardt on a pose: from the normal equations of the
// reprojection residuals at the best pose so far, steps of growing damping
// until one lowers the cost, for at most 60 rounds or until a step gains
// almost nothing. The single marker's pose (pose/pose_refinement.h) and the
// pose of a board's plane in calibration (calib/plane_pose.h) refine with
// it; they differ in their residuals' derivatives, their step's parameters
// and the solver of the damped system, which they hand in.
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "pose/pose_records.h"

namespace ostrel::pose {

// The refined pose (never worse than the start) and its cost, the sum of
// squared pixel distances.
struct RefinedPose {
  RigidPose pose;
  double cost = 0.0;
};

// J^T J and -J^T r over the residuals added so far, for n parameters.
template <int n>
struct NormalEquations {
  double jtj[n * n] = {};
  double jtr[n] = {};

  // One residual and its derivatives by the n parameters.
  void add(const double *derivatives, double residual) {
    for (int a = 0; a < n; ++a) {
      jtr[a] -= derivatives[a] * residual;
      for (int b = 0; b < n; ++b) jtj[a * n + b] += derivatives[a] * derivatives[b];
    }
  }
};

// Refines `start`. `cost(pose)` is the sum of squared residuals (+infinity
// for a pose that cannot be evaluated); `equations(pose, e)` adds every
// residual at `pose` to `e` (false: the refinement stops); `solve(system,
// rhs, step)` solves the damped n x n system (false: no step at this
// damping; both arrays may be overwritten); `move(pose, step)` is the pose
// moved by a step.
template <int n, class Cost, class Equations, class Solve, class Move>
RefinedPose refineDamped(const RigidPose &start, Cost &&cost, Equations &&equations, Solve &&solve,
                         Move &&move) {
  constexpr int iterationLimit = 60;
  RefinedPose best{start, cost(start)};
  if (!std::isfinite(best.cost)) return best;
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterationLimit && best.cost > 0.0; ++iteration) {
    NormalEquations<n> e;
    if (!equations(best.pose, e)) break;
    // Steps of growing damping until one lowers the cost.
    bool improved = false;
    while (!improved && damping < 1e12) {
      double system[n * n], rhs[n], step[n];
      for (int k = 0; k < n * n; ++k) system[k] = e.jtj[k];
      for (int k = 0; k < n; ++k) {
        system[k * n + k] += damping * (e.jtj[k * n + k] + 1e-12);
        rhs[k] = e.jtr[k];
      }
      if (!solve(system, rhs, step)) {
        damping *= 10;
        continue;
      }
      const RigidPose trial = move(best.pose, step);
      const double trialCost = cost(trial);
      if (trialCost < best.cost) {
        const double gain = best.cost - trialCost;
        best = {trial, trialCost};
        damping = std::fmax(damping / 10, 1e-9);
        improved = true;
        if (gain <= 1e-14 * trialCost + 1e-24) return best;
      } else {
        damping *= 10;
      }
    }
    if (!improved) break;
  }
  return best;
}

// Near the planar ambiguity both candidates fit almost equally well, and
// which one is better can change during refinement: both are refined
// (`refine(candidate)`) and the better finite one kept; nothing when
// neither is finite.
template <class Refine>
std::optional<RefinedPose> betterRefined(const std::array<RigidPose, 2> &candidates,
                                         Refine &&refine) {
  std::optional<RefinedPose> best;
  for (const RigidPose &candidate : candidates) {
    if (!isFinite(candidate)) continue;
    const RefinedPose refined = refine(candidate);
    if (!std::isfinite(refined.cost) || !isFinite(refined.pose)) continue;
    if (!best || refined.cost < best->cost) best = refined;
  }
  return best;
}

}  // namespace ostrel::pose
