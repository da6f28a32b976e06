/*
 * Small row-major matrices in flat arrays are diagonalised or solved in place, without heap
 * memory. symmetricEigen drives its input towards a diagonal by sweeps of plane rotations and
 * applies the same rotations to an identity matrix, whose columns end as the eigenvectors.
 * solveSymmetric scales the system, then runs choleskyFactor and choleskySolve in that order; the
 * solve divides by the factor's diagonal, so it needs a factorisation that returned true.
 */
#include "calib/dense_algebra.h"

#include <cmath>
#include <utility>

namespace ostrel::calib {

namespace {

// Bounds the work when rounding keeps the off-diagonal part above the stopping threshold.
constexpr int sweepLimit = 60;

double offDiagonalSquares(int n, const double *a) {
  double s = 0.0;
  for (int r = 0; r < n; ++r) {
    for (int c = r + 1; c < n; ++c) s += a[r * n + c] * a[r * n + c];
  }
  return s;
}

double diagonalSquares(int n, const double *a) {
  double s = 0.0;
  for (int r = 0; r < n; ++r) s += a[r * n + r] * a[r * n + r];
  return s;
}

// One Jacobi rotation zeroing a[p][q]; the rotation's tangent is the
// smaller root of t^2 + 2 theta t - 1 = 0, a rational form in theta and a
// square root, so no angle is ever evaluated.
void rotate(int n, double *a, double *v, int p, int q) {
  const double apq = a[p * n + q];
  if (apq == 0.0) return;
  const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
  // Taking the sign of theta adds two positive numbers below the line, so nothing cancels and |t|
  // stays at most 1. For the matrix [2 1; 1 2] theta is 0, t is 1, and the rotation leaves 1 and 3
  // on the diagonal.
  const double t =
      (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
  const double c = 1.0 / std::sqrt(t * t + 1.0);
  const double s = t * c;
  for (int k = 0; k < n; ++k) {
    const double akp = a[k * n + p], akq = a[k * n + q];
    a[k * n + p] = c * akp - s * akq;
    a[k * n + q] = s * akp + c * akq;
  }
  // Works on the columns just rotated above; both passes together keep `a` symmetric with its
  // eigenvalues unchanged. The vectors below take the column pass alone.
  for (int k = 0; k < n; ++k) {
    const double apk = a[p * n + k], aqk = a[q * n + k];
    a[p * n + k] = c * apk - s * aqk;
    a[q * n + k] = s * apk + c * aqk;
  }
  for (int k = 0; k < n; ++k) {
    const double vkp = v[k * n + p], vkq = v[k * n + q];
    v[k * n + p] = c * vkp - s * vkq;
    v[k * n + q] = s * vkp + c * vkq;
  }
}

}  // namespace

void symmetricEigen(int n, double *a, double *values, double *vectors) {
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) vectors[r * n + c] = r == c ? 1.0 : 0.0;
  }
  for (int sweep = 0; sweep < sweepLimit; ++sweep) {
    // Both sides are sums of squares, so 1e-32 means a ratio of 1e-16 in size. The negated test
    // also ends the loop at once when a sum is NaN.
    if (!(offDiagonalSquares(n, a) > 1e-32 * diagonalSquares(n, a))) break;
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) rotate(n, a, vectors, p, q);
    }
  }
  for (int k = 0; k < n; ++k) values[k] = a[k * n + k];
  // Selection sort, ascending, moving the eigenvectors' columns along.
  for (int k = 0; k < n; ++k) {
    int smallest = k;
    for (int j = k + 1; j < n; ++j) {
      if (values[j] < values[smallest]) smallest = j;
    }
    if (smallest == k) continue;
    std::swap(values[k], values[smallest]);
    for (int r = 0; r < n; ++r) std::swap(vectors[r * n + k], vectors[r * n + smallest]);
  }
}

bool choleskyFactor(int n, double *a) {
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j];
    for (int k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
    // The negated comparison rejects NaN along with zero and negative pivots. [1 2; 2 1] fails
    // here at j = 1 with 1 - 4 = -3, and `a` is then left partly overwritten.
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double root = std::sqrt(d);
    a[j * n + j] = root;
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (int k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = s / root;
    }
    // Only the lower triangle of the input is read, so clearing the rest of row j cannot disturb
    // later columns.
    for (int k = j + 1; k < n; ++k) a[j * n + k] = 0.0;
  }
  return true;
}

void choleskySolve(int n, const double *l, double *b, int count) {
  for (int c = 0; c < count; ++c) {
    for (int i = 0; i < n; ++i) {
      double s = b[i * count + c];
      for (int k = 0; k < i; ++k) s -= l[i * n + k] * b[k * count + c];
      b[i * count + c] = s / l[i * n + i];
    }
    // The forward pass left y of L y = b in `b`; this one solves L^T x = y from the last row up,
    // reading L by columns as the rows of its transpose.
    for (int i = n - 1; i >= 0; --i) {
      double s = b[i * count + c];
      for (int k = i + 1; k < n; ++k) s -= l[k * n + i] * b[k * count + c];
      b[i * count + c] = s / l[i * n + i];
    }
  }
}

bool solveSymmetric(int n, double *a, double *b, int count) {
  constexpr int largest = 16;
  // Keeps `scale` within its fixed size.
  if (n > largest) return false;
  double scale[largest];
  for (int i = 0; i < n; ++i) {
    const double d = a[i * n + i];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    scale[i] = 1.0 / std::sqrt(d);
  }
  for (int i = 0; i < n; ++i) {
    // With diagonal entries 4 and 10000 the scales are 0.5 and 0.01, so an off-diagonal 100
    // becomes 0.5. The unknowns are now x / scale, which is why the solution is multiplied by
    // `scale` once more after the solve.
    for (int j = 0; j < n; ++j) a[i * n + j] *= scale[i] * scale[j];
    for (int c = 0; c < count; ++c) b[i * count + c] *= scale[i];
  }
  if (!choleskyFactor(n, a)) return false;
  choleskySolve(n, a, b, count);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < count; ++c) {
      b[i * count + c] *= scale[i];
      if (!std::isfinite(b[i * count + c])) return false;
    }
  }
  return true;
}

}  // namespace ostrel::calib
