// The symmetric matrix operations calibration needs beyond the pose's
// 3 x 3 algebra: eigenvectors of small normal matrices (homographies and the
// closed-form camera start) and Cholesky solves of the refinement's blocks.
// Only + - * / and sqrt, in a fixed order, so every build gets the same bits.
#pragma once

namespace ostrel::calib {

// Eigenvalues (ascending) and unit eigenvectors of the symmetric n x n
// matrix `a` (row-major, n <= 9) by cyclic Jacobi rotations; eigenvector k is
// column k of `vectors` (row-major n x n). `a` is overwritten.
void symmetricEigen(int n, double *a, double *values, double *vectors);

// Factors the symmetric positive definite n x n matrix `a` in place into its
// lower Cholesky factor; false when a pivot is not positive (the matrix is
// not positive definite to working precision).
bool choleskyFactor(int n, double *a);

// Solves L L^T x = b in place for `count` right-hand sides, each a column of
// the row-major n x count matrix `b`, with the factor from choleskyFactor.
void choleskySolve(int n, const double *factor, double *b, int count);

// Solves the symmetric positive definite system a x = b in place for
// `count` right-hand sides (the columns of the row-major n x count matrix
// b), after scaling it to a unit diagonal so that parameters of different
// units cannot spoil the factorisation; false when it is not positive
// definite. `a` is overwritten; n <= 16.
bool solveSymmetric(int n, double *a, double *b, int count = 1);

}  // namespace ostrel::calib
