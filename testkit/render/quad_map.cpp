// The square-to-quadrilateral map and its inverse.
#include "quad_map.h"

#include <cmath>

namespace ostrel::render {

namespace {

// Inverts a row-major 3 x 3 matrix as its adjugate over its determinant, which is expanded along
// the first row of m. The determinant must not be zero.
std::array<double, 9> inverse(const std::array<double, 9> &m) {
  const std::array<double, 9> adj{
      m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
      m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
      m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  const double det = m[0] * adj[0] + m[1] * adj[3] + m[2] * adj[6];
  std::array<double, 9> out;
  for (int i = 0; i < 9; ++i) out[i] = adj[i] / det;
  return out;
}

// Dividing by w makes the result independent of the matrix's overall scale. Points where w is 0
// have no finite image.
PointF apply(const std::array<double, 9> &m, double a, double b) {
  const double w = m[6] * a + m[7] * b + m[8];
  return {(m[0] * a + m[1] * b + m[2]) / w, (m[3] * a + m[4] * b + m[5]) / w};
}

}  // namespace

PointF QuadMap::image(double u, double v) const { return apply(toImage, u, v); }

PointF QuadMap::plane(double x, double y) const { return apply(toPlane, x, y); }

double QuadMap::areaScale(double u, double v) const {
  const double w = toImage[6] * u + toImage[7] * v + toImage[8];
  // The constant factor left out is the determinant of toImage, so only ratios between points of
  // one map mean anything.
  return 1.0 / std::abs(w * w * w);
}

QuadMap quadMap(const std::array<PointF, 4> &q) {
  // (0,0) (1,0) (1,1) (0,1) in the order of the classic construction.
  const PointF p0 = q[0], p1 = q[3], p2 = q[2], p3 = q[1];
  const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x, dx3 = p0.x - p1.x + p2.x - p3.x;
  const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y, dy3 = p0.y - p1.y + p2.y - p3.y;
  const double det = dx1 * dy2 - dx2 * dy1;
  // g and h are solved by Cramer's rule so that (1,1) lands on p2. Both are 0 for a parallelogram.
  // For corners p0 to p3 at (0,0), (100,0), (75,50), (25,50) they are 0 and 1, so w doubles toward
  // the side that is half as long. det is 0 when p1, p2 and p3 lie on one line.
  const double g = (dx3 * dy2 - dx2 * dy3) / det;
  const double h = (dx1 * dy3 - dx3 * dy1) / det;
  QuadMap m;
  m.toImage = {p1.x - p0.x + g * p1.x,
               p3.x - p0.x + h * p3.x,
               p0.x,
               p1.y - p0.y + g * p1.y,
               p3.y - p0.y + h * p3.y,
               p0.y,
               g,
               h,
               1.0};
  m.toPlane = inverse(m.toImage);
  return m;
}

}  // namespace ostrel::render
