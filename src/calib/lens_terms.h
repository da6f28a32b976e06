// Which lens terms beyond k1 and k2 the views determine, and how well the
// fit determines each of the camera's parameters.
#pragma once

#include <array>
#include <vector>

#include "calib/disagreement.h"

namespace ostrel::calib {

enum Parameter { fx, fy, cx, cy, k1, k2, p1, p2, k3 };

// Every term that may be estimated is free: while views and markers are
// judged, a lens the narrower model could not follow would make good
// markers look disagreeing.
FreeParameters widestParameters(const CalibrationOptions &options);

// Holds at zero each term left to the views (LensTerm::whenSignificant)
// that they do not show: k3 first, then p1 and p2, each refitted without
// the term and held at zero when the squared error rises by no more than
// chance would at the 0.1 % level (chi-square with one or two degrees of
// freedom, the noise variance from `fit`'s residuals). `fit` is the fit of
// the kept views with `free`; both are updated, and so are the views' poses.
JointFit dropInsignificantTerms(JointFit fit, std::vector<WorkingView> &views, FreeParameters &free,
                                const CalibrationOptions &options);

// One standard error of each camera parameter at the fit (zero for fixed
// ones): the covariance (J^T J)^-1 times the residuals' variance. False when
// J^T J is singular.
bool standardErrors(const JointFit &fit, const std::vector<WorkingView> &views,
                    const FreeParameters &free, std::array<double, 9> &errors);

}  // namespace ostrel::calib
