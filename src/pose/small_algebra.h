// The algebra the pose needs beyond core/geometry.h's vectors and matrices,
// written out so that every build evaluates it in the same order.
#pragma once

#include "core/geometry.h"

namespace ostrel::pose {

// The rotation that the Cayley parameters w give: angle 2 atan(|w|) about w,
// rational in w, so no transcendental function is evaluated.
Mat3 cayleyRotation(Vec3 w);

// Solves the n x n system a x = b (row-major a) by Gaussian elimination with
// partial pivoting; false when a pivot vanishes. a and b are overwritten.
bool solveLinear(int n, double *a, double *b, double *x);

}  // namespace ostrel::pose
