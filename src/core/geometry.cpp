/*
 * Row-major 3x3 matrix arithmetic and the projective map from the unit square to a quadrilateral.
 */
#include "core/geometry.h"

namespace ostrel {

Vec3 multiply(const Mat3 &m, Vec3 v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// With column vectors, the product applies b first, then a.
Mat3 multiply(const Mat3 &a, const Mat3 &b) {
  Mat3 c{};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      c[r * 3 + k] = a[r * 3] * b[k] + a[r * 3 + 1] * b[3 + k] + a[r * 3 + 2] * b[6 + k];
    }
  }
  return c;
}

Mat3 fromColumns(Vec3 c0, Vec3 c1, Vec3 c2) {
  return {c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z};
}

Homography unitSquareTo(const Quad &q) {
  // (0,0) (1,0) (1,1) (0,1) in u, v are corners 0, 3, 2, 1.
  const Vec2 p0 = q.corner[0], p1 = q.corner[3], p2 = q.corner[2], p3 = q.corner[1];
  // Sending (1,1) to p2 requires g * dx1 + h * dx2 = dx3, likewise in y; a parallelogram has dx3 =
  // dy3 = 0, so g and h vanish.
  const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x, dx3 = p0.x - p1.x + p2.x - p3.x;
  const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y, dy3 = p0.y - p1.y + p2.y - p3.y;
  // Zero when corners 1, 2 and 3 are collinear; the divisions below need it nonzero.
  const double det = dx1 * dy2 - dx2 * dy1;
  const double g = (dx3 * dy2 - dx2 * dy3) / det;
  const double h = (dx1 * dy3 - dx3 * dy1) / det;
  // m maps (u, v) with u along corner 0 -> 3 and v along corner 0 -> 1.
  return {{p1.x - p0.x + g * p1.x, p3.x - p0.x + h * p3.x, p0.x, p1.y - p0.y + g * p1.y,
           p3.y - p0.y + h * p3.y, p0.y, g, h, 1.0}};
}

}  // namespace ostrel
