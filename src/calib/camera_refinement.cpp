/*
 * Fits one camera and a pose per view to the pixels by damped least squares. refineCamera
 * linearises at the best estimate so far, solves for a step, applies it to copies and keeps them
 * if the total cost falls; otherwise it raises the damping and solves the same equations again.
 * The step solver and cameraCovariance share one elimination of the pose blocks, the latter with
 * damping zero. Poses, views, view blocks and pose steps are parallel arrays indexed by view.
 */
#include "calib/camera_refinement.h"

#include <cmath>
#include <limits>

#include "calib/dense_algebra.h"
#include "calib/plane_pose.h"

namespace ostrel::calib {

namespace {

constexpr int nc = cameraParameterCount;
constexpr int np = poseParameterCount;
// Counts linearisations, not trial steps: one iteration may try several dampings.
constexpr int iterationLimit = 200;

}  // namespace

// An infinite term makes the whole sum infinite, which is how refineCamera comes to reject a step
// that puts a point behind the camera.
double totalCost(const CameraModel &camera, std::span<const RigidPose> poses,
                 std::span<const ViewPoints> views) {
  double cost = 0.0;
  for (std::size_t v = 0; v < views.size(); ++v) {
    cost += planeReprojectionCost(camera, poses[v], views[v].board, views[v].pixels);
  }
  return cost;
}

// Residuals are projected minus observed, and the gradients gather -J^T r, so the solved step is
// added to the parameters and not subtracted. On false the blocks are partly summed and must not
// be used.
bool buildNormalEquations(const CameraModel &camera, std::span<const RigidPose> poses,
                          std::span<const ViewPoints> views, const FreeParameters &free,
                          NormalEquations &e) {
  e.camera.fill(0.0);
  e.cameraGradient.fill(0.0);
  e.views.assign(views.size(), {});
  e.cost = 0.0;
  for (std::size_t v = 0; v < views.size(); ++v) {
    NormalEquations::ViewBlock &block = e.views[v];
    for (std::size_t i = 0; i < views[v].board.size(); ++i) {
      Vec2 p;
      ProjectionDerivatives d;
      if (!projectBoardPoint(camera, poses[v], views[v].board[i], p, &d)) return false;
      const double r[2] = {p.x - views[v].pixels[i].x, p.y - views[v].pixels[i].y};
      for (int row = 0; row < 2; ++row) {
        double *jc = d.camera[row];
        const double *jp = d.pose[row];
        for (int a = 0; a < nc; ++a) {
          // Clearing the column before the sums gives a fixed parameter zeros in the camera block,
          // the gradient and the coupling at once; the residuals, and so the cost, are unaffected.
          if (!free[a]) jc[a] = 0.0;
        }
        for (int a = 0; a < nc; ++a) {
          e.cameraGradient[a] -= jc[a] * r[row];
          for (int b = 0; b < nc; ++b) e.camera[a * nc + b] += jc[a] * jc[b];
          for (int b = 0; b < np; ++b) block.coupling[a * np + b] += jc[a] * jp[b];
        }
        for (int a = 0; a < np; ++a) {
          block.gradient[a] -= jp[a] * r[row];
          for (int b = 0; b < np; ++b) block.pose[a * np + b] += jp[a] * jp[b];
        }
        e.cost += r[row] * r[row];
      }
    }
  }
  return true;
}

namespace {

using SolvedBlock = std::array<double, np *(nc + 1)>;

// The camera's system with the views' blocks eliminated, damped:
// S = U - sum W V^-1 W^T and s = g_c - sum W V^-1 g_v over the views, and
// per view V^-1 [W^T | g_v] for the back substitution. Fixed parameters
// get unit rows. False when a view's block is not positive definite.
bool reducedCameraSystem(const NormalEquations &e, double damping, const FreeParameters &free,
                         std::array<double, nc * nc> &schur, std::array<double, nc> &reduced,
                         std::vector<SolvedBlock> &solved) {
  schur = e.camera;
  reduced = e.cameraGradient;
  for (int a = 0; a < nc; ++a) {
    double &d = schur[a * nc + a];
    // A diagonal of 2000 with damping 0.001 becomes 2002. The small constant lifts a zero diagonal
    // as well, and damping 0 changes nothing, which cameraCovariance needs.
    d += damping * (d + 1e-12);
  }
  solved.resize(e.views.size());
  for (std::size_t v = 0; v < e.views.size(); ++v) {
    const NormalEquations::ViewBlock &block = e.views[v];
    // Damped on a copy, because the same equations are solved again with more damping when a step
    // fails.
    std::array<double, np *np> pose = block.pose;
    for (int a = 0; a < np; ++a) pose[a * np + a] += damping * (pose[a * np + a] + 1e-12);
    SolvedBlock &x = solved[v];
    for (int a = 0; a < np; ++a) {
      // The coupling is stored camera by pose and is transposed here into rows of nc + 1 entries,
      // the last being the gradient. With 9 camera and 6 pose parameters, a = 2 and c = 3 puts
      // coupling[20] into x[23].
      for (int c = 0; c < nc; ++c) x[a * (nc + 1) + c] = block.coupling[c * np + a];
      x[a * (nc + 1) + nc] = block.gradient[a];
    }
    if (!solveSymmetric(np, pose.data(), x.data(), nc + 1)) return false;
    for (int a = 0; a < nc; ++a) {
      for (int k = 0; k < np; ++k) {
        const double w = block.coupling[a * np + k];
        for (int b = 0; b < nc; ++b) schur[a * nc + b] -= w * x[k * (nc + 1) + b];
        reduced[a] -= w * x[k * (nc + 1) + nc];
      }
    }
  }
  // A fixed parameter's row holds next to nothing and would make the system singular. The unit
  // diagonal with a zero right-hand side keeps it solvable and makes that parameter's step exactly
  // 0. It has to follow the elimination, which still writes to these rows.
  for (int a = 0; a < nc; ++a) {
    if (free[a]) continue;
    for (int b = 0; b < nc; ++b) schur[a * nc + b] = schur[b * nc + a] = a == b ? 1.0 : 0.0;
    reduced[a] = 0.0;
  }
  return true;
}

}  // namespace

// Solves for the camera's step first, then recovers each view's pose step from it using the blocks
// kept in `solved`.
bool solveDampedStep(const NormalEquations &e, double damping, const FreeParameters &free,
                     RefinementStep &step) {
  std::array<double, nc * nc> schur;
  std::array<double, nc> reduced;
  std::vector<SolvedBlock> solved;
  if (!reducedCameraSystem(e, damping, free, schur, reduced, solved)) return false;
  if (!solveSymmetric(nc, schur.data(), reduced.data())) return false;
  step.camera = reduced;
  step.poses.resize(e.views.size());
  for (std::size_t v = 0; v < e.views.size(); ++v) {
    // dv = V^-1 g_v - (V^-1 W^T) dc.
    for (int a = 0; a < np; ++a) {
      double s = solved[v][a * (nc + 1) + nc];
      for (int c = 0; c < nc; ++c) s -= solved[v][a * (nc + 1) + c] * step.camera[c];
      step.poses[v][a] = s;
    }
  }
  return true;
}

// Inverting the reduced system, not the camera block alone, counts the uncertainty of the poses.
// With one parameter each and U = 4, W = 2, V = 2, the reduced value is 4 - 2 * 2 / 2 = 2 and the
// result 0.5, where the block alone would give 0.25.
bool cameraCovariance(const NormalEquations &e, const FreeParameters &free,
                      std::array<double, nc * nc> &covariance) {
  std::array<double, nc * nc> schur;
  std::array<double, nc> reduced;
  std::vector<SolvedBlock> solved;
  if (!reducedCameraSystem(e, 0.0, free, schur, reduced, solved)) return false;
  for (int a = 0; a < nc; ++a) {
    for (int b = 0; b < nc; ++b) covariance[a * nc + b] = a == b ? 1.0 : 0.0;
  }
  if (!solveSymmetric(nc, schur.data(), covariance.data(), nc)) return false;
  // The unit rows leave a 1 on the diagonal of a fixed parameter, which would read as a variance;
  // it is cleared here.
  for (int a = 0; a < nc; ++a) {
    if (free[a]) continue;
    for (int b = 0; b < nc; ++b) covariance[a * nc + b] = covariance[b * nc + a] = 0.0;
  }
  return true;
}

CameraFit refineCamera(const CameraModel &camera, std::vector<RigidPose> poses,
                       std::span<const ViewPoints> views, const FreeParameters &free) {
  CameraFit best{camera, std::move(poses), 0.0, 0};
  best.cost = totalCost(best.camera, best.poses, views);
  // A start with a point behind the camera comes back unchanged with its infinite cost, which
  // callers can test for.
  if (!std::isfinite(best.cost)) return best;
  NormalEquations equations;
  RefinementStep step;
  std::vector<RigidPose> trialPoses(best.poses.size());
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterationLimit && best.cost > 0.0; ++iteration) {
    if (!buildNormalEquations(best.camera, best.poses, views, free, equations)) break;
    bool improved = false;
    bool settled = false;
    // More damping gives a shorter step, so raising it tenfold per failure ends in a decrease or
    // at the limit. The value carries over to the next iteration.
    while (!improved && damping < 1e12) {
      if (!solveDampedStep(equations, damping, free, step)) {
        damping *= 10;
        continue;
      }
      const CameraModel trialCamera = movedCamera(best.camera, step.camera.data());
      for (std::size_t v = 0; v < best.poses.size(); ++v) {
        trialPoses[v] = movedPose(best.poses[v], step.poses[v].data());
      }
      const double cost = totalCost(trialCamera, trialPoses, views);
      // The strict comparison also turns down infinite and NaN costs.
      if (cost < best.cost) {
        // Must be computed before `best.cost` is overwritten. At a cost of 100, a drop of 1e-10 or
        // less counts as settled; the constant term serves costs near zero.
        settled = best.cost - cost <= 1e-12 * cost + 1e-24;
        best.camera = trialCamera;
        // The swap leaves old poses in `trialPoses`, which the next trial overwrites in full.
        best.poses.swap(trialPoses);
        best.cost = cost;
        // The floor keeps the damping positive, so that multiplying by ten can still raise it.
        damping = std::fmax(damping / 10, 1e-9);
        improved = true;
      } else {
        damping *= 10;
      }
    }
    best.iterations = iteration + 1;
    if (!improved || settled) break;
  }
  return best;
}

}  // namespace ostrel::calib
