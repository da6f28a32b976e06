/*
 * Decides which distortion terms stay free and how closely the fit pins each camera parameter.
 * Dropping terms and the standard errors both take the noise variance as the cost over the degrees
 * of freedom, counted from the kept views and the free flags. The fit, the views and the flags
 * passed in must therefore belong together, and dropInsignificantTerms updates all three when it
 * holds a term at zero.
 */
#include "calib/lens_terms.h"

#include <algorithm>
#include <cmath>

namespace ostrel::calib {

namespace {

// The chi-square values a term's share of the error must exceed at the
// 0.1 % level, for one and two degrees of freedom.
constexpr double significantIncrease[3] = {0.0, 10.83, 13.82};

// Residuals less the parameters fitted: the camera's free ones and six per
// view.
double degreesOfFreedom(const std::vector<WorkingView> &views, const std::vector<int> &kept,
                        const FreeParameters &free) {
  // Nine free camera parameters and five kept views take 9 + 30 = 39 off the residual count.
  const auto cameraFree = std::count(free.begin(), free.end(), true);
  return residualCount(views, kept) -
         static_cast<double>(cameraFree + poseParameterCount * static_cast<long>(kept.size()));
}

}  // namespace

FreeParameters widestParameters(const CalibrationOptions &options) {
  FreeParameters free{true, true, true, true, true, true, true, true, true};
  // A term left to the data starts out free as well; only a fixed one is held from the beginning.
  free[p1] = free[p2] = options.tangential != LensTerm::fixed;
  free[k3] = options.k3 != LensTerm::fixed;
  return free;
}

JointFit dropInsignificantTerms(JointFit fit, std::vector<WorkingView> &views, FreeParameters &free,
                                const CalibrationOptions &options) {
  const std::vector<int> kept = keptViews(views);
  const std::vector<ViewPoints> points = pointsOf(views, kept);
  const double degrees = degreesOfFreedom(views, kept, free);
  // Without spare residuals or with a zero cost there is no variance to measure an increase
  // against, so every term stays as it was.
  if (!(degrees > 0.0) || !(fit.cost > 0.0)) return fit;
  // Taken once from the incoming fit, so that dropping k3 does not change the yardstick for the
  // tangential pair.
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
    // Clearing the flag alone would leave the fitted value in the start; the trial needs the term
    // at zero too.
    for (Parameter p : term.parameters) narrower[p] = false, start[p] = 0.0;
    const CameraFit trial =
        refineCamera(cameraFromParameters(start), posesOf(views, kept), points, narrower);
    if (!std::isfinite(trial.cost)) continue;
    // With variance 0.04, a cost rising from 100 to 100.5 gives 12.5: above 10.83, so k3 would
    // stay free, but below 13.82, so p1 and p2 would be dropped together.
    const double increase = (trial.cost - fit.cost) / variance;
    if (increase > significantIncrease[term.parameters.size()]) continue;
    free = narrower;
    // The next term is tried against this narrower fit and its cost, not the original one.
    fit = {trial.camera, trial.cost};
    setPoses(views, kept, trial.poses);
  }
  return fit;
}

bool standardErrors(const JointFit &fit, const std::vector<WorkingView> &views,
                    const FreeParameters &free, std::array<double, 9> &errors) {
  const std::vector<int> kept = keptViews(views);
  NormalEquations equations;
  std::array<double, cameraParameterCount * cameraParameterCount> covariance;
  // On any failure `errors` is left untouched, so callers must check the result before reading it.
  if (!buildNormalEquations(fit.camera, posesOf(views, kept), pointsOf(views, kept), free,
                            equations) ||
      !cameraCovariance(equations, free, covariance)) {
    return false;
  }
  const double degrees = degreesOfFreedom(views, kept, free);
  if (!(degrees > 0.0)) return false;
  const double variance = fit.cost / degrees;
  for (int k = 0; k < cameraParameterCount; ++k) {
    // Rounding may leave a diagonal entry slightly negative; the floor at zero keeps the root
    // real.
    errors[k] = std::sqrt(std::fmax(0.0, covariance[k * cameraParameterCount + k]) * variance);
  }
  return true;
}

}  // namespace ostrel::calib
