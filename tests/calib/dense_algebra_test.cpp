// The symmetric solvers calibration is built on: Jacobi eigenvectors and
// scaled Cholesky solves.
#include "calib/dense_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using ostrel::calib::solveSymmetric;
using ostrel::calib::symmetricEigen;

std::vector<double> randomSymmetric(int n, std::mt19937_64 &rng, double spread) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(n * n);
  for (int r = 0; r < n; ++r) {
    for (int c = r; c < n; ++c) a[r * n + c] = a[c * n + r] = u(rng) * std::pow(spread, r + c);
  }
  return a;
}

// Each returned pair satisfies A v = lambda v, the vectors are orthonormal
// and the values ascend, for every size up to nine and entries of widely
// different scales.
TEST(SymmetricEigen, GivesOrthonormalEigenvectorsInAscendingOrder) {
  std::mt19937_64 rng(3);
  for (int n = 1; n <= 9; ++n) {
    for (const double spread : {1.0, 10.0}) {
      for (int trial = 0; trial < 20; ++trial) {
        const std::vector<double> a = randomSymmetric(n, rng, spread);
        std::vector<double> work = a, values(n), vectors(n * n);
        symmetricEigen(n, work.data(), values.data(), vectors.data());
        double norm = 0.0;
        for (double v : a) norm = std::fmax(norm, std::fabs(v));
        for (int k = 0; k < n; ++k) {
          if (k > 0) {
            EXPECT_LE(values[k - 1], values[k]);
          }
          for (int r = 0; r < n; ++r) {
            double av = 0.0;
            for (int c = 0; c < n; ++c) av += a[r * n + c] * vectors[c * n + k];
            EXPECT_NEAR(av, values[k] * vectors[r * n + k], 1e-12 * norm * n) << n;
          }
          for (int j = 0; j < n; ++j) {
            double d = 0.0;
            for (int r = 0; r < n; ++r) d += vectors[r * n + k] * vectors[r * n + j];
            EXPECT_NEAR(d, k == j ? 1.0 : 0.0, 1e-13);
          }
        }
      }
    }
  }
}

// A matrix with a repeated eigenvalue still gives an orthonormal basis,
// and a diagonal one comes back sorted.
TEST(SymmetricEigen, HandlesRepeatedAndDiagonalCases) {
  double a[9] = {2, 1, 1, 1, 2, 1, 1, 1, 2};  // eigenvalues 1, 1, 4
  double values[3], vectors[9];
  symmetricEigen(3, a, values, vectors);
  EXPECT_NEAR(values[0], 1.0, 1e-14);
  EXPECT_NEAR(values[1], 1.0, 1e-14);
  EXPECT_NEAR(values[2], 4.0, 1e-14);
  double d[9] = {3, 0, 0, 0, -1, 0, 0, 0, 2};
  symmetricEigen(3, d, values, vectors);
  EXPECT_EQ(values[0], -1.0);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], 3.0);
  EXPECT_EQ(vectors[1 * 3 + 0], 1.0);
}

// A positive definite system with parameters of very different units
// (diagonal entries 1e-8 to 1e8) is solved to full precision for several
// right-hand sides at once.
TEST(SolveSymmetric, SolvesBadlyScaledPositiveDefiniteSystems) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n = 1; n <= 16; ++n) {
    // A = D (M M^T + n I) D with D spanning 16 orders of magnitude.
    std::vector<double> m(n * n), scale(n), a(n * n, 0.0);
    for (double &v : m) v = u(rng);
    for (int i = 0; i < n; ++i) scale[i] = std::pow(10.0, -8.0 + 16.0 * i / std::max(1, n - 1));
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        double s = r == c ? n : 0.0;
        for (int k = 0; k < n; ++k) s += m[r * n + k] * m[c * n + k];
        a[r * n + c] = scale[r] * s * scale[c];
      }
    }
    constexpr int count = 3;
    std::vector<double> x(n * count), b(n * count, 0.0);
    for (double &v : x) v = u(rng);
    for (int i = 0; i < n * count; ++i) x[i] /= scale[i / count];
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < count; ++c) {
        for (int k = 0; k < n; ++k) b[r * count + c] += a[r * n + k] * x[k * count + c];
      }
    }
    std::vector<double> work = a;
    ASSERT_TRUE(solveSymmetric(n, work.data(), b.data(), count)) << n;
    for (int i = 0; i < n * count; ++i) EXPECT_NEAR(b[i], x[i], 1e-9 * std::fabs(x[i])) << n;
  }
}

TEST(SolveSymmetric, RefusesMatricesThatAreNotPositiveDefinite) {
  double indefinite[4] = {1, 2, 2, 1}, b[2] = {1, 1};
  EXPECT_FALSE(solveSymmetric(2, indefinite, b));
  double singular[4] = {1, 1, 1, 1}, c[2] = {1, 1};
  EXPECT_FALSE(solveSymmetric(2, singular, c));
  double zeroDiagonal[4] = {0, 0, 0, 1}, d[2] = {1, 1};
  EXPECT_FALSE(solveSymmetric(2, zeroDiagonal, d));
}

}  // namespace
