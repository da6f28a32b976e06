// The few vector and matrix operations the pose needs, written out so that
// every build evaluates them in the same order.
#pragma once

#include "pose/pose_records.h"

namespace ostrel::pose {

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 multiply(const Mat3 &m, Vec3 v);
Mat3 multiply(const Mat3 &a, const Mat3 &b);
Mat3 transpose(const Mat3 &m);
Vec3 column(const Mat3 &m, int c);
Mat3 fromColumns(Vec3 c0, Vec3 c1, Vec3 c2);

// The rotation that the Cayley parameters w give: angle 2 atan(|w|) about w,
// rational in w, so no transcendental function is evaluated.
Mat3 cayleyRotation(Vec3 w);

// Solves the n x n system a x = b (row-major a) by Gaussian elimination with
// partial pivoting; false when a pivot vanishes. a and b are overwritten.
bool solveLinear(int n, double *a, double *b, double *x);

}  // namespace ostrel::pose
