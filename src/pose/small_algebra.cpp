/*
 * Stateless arithmetic on row-major matrices, where element (r, c) sits at 3r + c. The products
 * and cayleyRotation build and move poses, while solveLinear handles the small least-squares
 * systems inside arrays the caller owns.
 */
#include "pose/small_algebra.h"

#include <cmath>
#include <utility>

namespace ostrel::pose {

Vec3 multiply(const Mat3 &m, Vec3 v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

Mat3 multiply(const Mat3 &a, const Mat3 &b) {
  Mat3 c{};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      c[r * 3 + k] = a[r * 3] * b[k] + a[r * 3 + 1] * b[3 + k] + a[r * 3 + 2] * b[6 + k];
    }
  }
  return c;
}

Mat3 transpose(const Mat3 &m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

Vec3 column(const Mat3 &m, int c) { return {m[c], m[3 + c], m[6 + c]}; }

Mat3 fromColumns(Vec3 c0, Vec3 c1, Vec3 c2) {
  return {c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z};
}

// The divisor is at least 1, so no finite w divides by zero. For w = (0, 0, 1), s is 1/2 and the x
// axis lands on y, a quarter turn.
Mat3 cayleyRotation(Vec3 w) {
  const double a = w.x, b = w.y, c = w.z;
  const double aa = a * a, bb = b * b, cc = c * c;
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
    // Written negated so that a NaN pivot is refused too; x is still untouched here.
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
  // Back substitution from the last row: rows (4 4 | 12) and (0 -1 | -2) give x[1] = 2, then x[0]
  // = (12 - 8) / 4 = 1.
  for (int r = n - 1; r >= 0; --r) {
    double sum = b[r];
    for (int k = r + 1; k < n; ++k) sum -= a[r * n + k] * x[k];
    x[r] = sum / a[r * n + r];
  }
  for (int r = 0; r < n; ++r) {
    // A tiny nonzero pivot can still overflow the quotients, so x may hold unusable values on
    // false.
    if (!std::isfinite(x[r])) return false;
  }
  return true;
}

}  // namespace ostrel::pose
