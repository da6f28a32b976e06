/*
 * Builds a rotation matrix from three parameters and solves small dense linear systems in the
 * caller's arrays, without allocating.
 */
#include "pose/small_algebra.h"

#include <cmath>
#include <utility>

namespace ostrel::pose {

Mat3 cayleyRotation(Vec3 w) {
  const double a = w.x, b = w.y, c = w.z;
  const double aa = a * a, bb = b * b, cc = c * c;
  // The divisor is at least 1, so finite parameters never divide by zero. For w = (0, 0, 1), s is
  // 0.5 and the first row becomes (0, -1, 0), a quarter turn about z.
  const double s = 1.0 / (1.0 + aa + bb + cc);
  return {s * (1 + aa - bb - cc), s * 2 * (a * b - c),    s * 2 * (a * c + b),
          s * 2 * (a * b + c),    s * (1 - aa + bb - cc), s * 2 * (b * c - a),
          s * 2 * (a * c - b),    s * 2 * (b * c + a),    s * (1 - aa - bb + cc)};
}

bool solveLinear(int n, double *a, double *b, double *x) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    }
    // Written as a negation so that a NaN pivot is refused along with a zero one.
    if (!(std::fabs(a[pivot * n + col]) > 0.0)) return false;
    if (pivot != col) {
      for (int k = 0; k < n; ++k) std::swap(a[pivot * n + k], a[col * n + k]);
      std::swap(b[pivot], b[col]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = a[r * n + col] / a[col * n + col];
      for (int k = col; k < n; ++k) a[r * n + k] -= f * a[col * n + k];
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double sum = b[r];
    for (int k = r + 1; k < n; ++k) sum -= a[r * n + k] * x[k];
    x[r] = sum / a[r * n + r];
  }
  // A tiny pivot can still overflow the quotients; x has been written by then even though the
  // answer is false.
  for (int r = 0; r < n; ++r) {
    if (!std::isfinite(x[r])) return false;
  }
  return true;
}

}  // namespace ostrel::pose
