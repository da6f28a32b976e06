#include "calib/point_homography.h"

#include <cmath>

#include "calib/dense_algebra.h"
#include "pose/small_algebra.h"

namespace ostrel::calib {

namespace {

// A similarity moving the points' centroid to the origin and their mean
// distance from it to sqrt(2): the linear system is then well conditioned
// whatever the units and the position of the points.
std::optional<Mat3> conditioning(std::span<const Vec2> points) {
  const double count = static_cast<double>(points.size());
  double mx = 0.0, my = 0.0;
  for (const Vec2 &p : points) mx += p.x, my += p.y;
  mx /= count, my /= count;
  double spread = 0.0;
  for (const Vec2 &p : points)
    spread += std::sqrt((p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my));
  spread /= count;
  if (!(spread > 0.0) || !std::isfinite(spread)) return std::nullopt;
  const double s = std::sqrt(2.0) / spread;
  return Mat3{s, 0, -s * mx, 0, s, -s * my, 0, 0, 1};
}

Mat3 inverseOfSimilarity(const Mat3 &t) {
  const double s = t[0];
  return {1 / s, 0, -t[2] / s, 0, 1 / s, -t[5] / s, 0, 0, 1};
}

Vec2 applySimilarity(const Mat3 &t, Vec2 p) {
  return {t[0] * p.x + t[1] * p.y + t[2], t[3] * p.x + t[4] * p.y + t[5]};
}

// Points on one line leave a second direction of (nearly) zero error in
// the conditioned system besides the solution: then the fit is not a
// homography of the plane. With conditioned points a real view's second
// smallest eigenvalue is of the order of the largest.
constexpr double undeterminedRatio = 1e-10;

// A conditioned homography of a real view is far from singular.
bool nearlySingular(const Mat3 &h) {
  const double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                     h[2] * (h[3] * h[7] - h[4] * h[6]);
  double norm2 = 0.0;
  for (double v : h) norm2 += v * v;
  const double norm = std::sqrt(norm2);
  return !(std::fabs(det) > 1e-6 * norm * norm * norm);
}

}  // namespace

Vec2 applyHomography(const Mat3 &h, Vec2 p) {
  const double w = h[6] * p.x + h[7] * p.y + h[8];
  return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

std::optional<Mat3> fitPointHomography(std::span<const Vec2> from, std::span<const Vec2> to) {
  if (from.size() < 4 || from.size() != to.size()) return std::nullopt;
  const auto tf = conditioning(from);
  const auto tt = conditioning(to);
  if (!tf || !tt) return std::nullopt;

  // Each pair gives two rows of A h = 0; h is the eigenvector of A^T A
  // with the smallest eigenvalue.
  double ata[81] = {};
  for (std::size_t i = 0; i < from.size(); ++i) {
    const Vec2 m = applySimilarity(*tf, from[i]);
    const Vec2 p = applySimilarity(*tt, to[i]);
    const double rows[2][9] = {{m.x, m.y, 1, 0, 0, 0, -m.x * p.x, -m.y * p.x, -p.x},
                               {0, 0, 0, m.x, m.y, 1, -m.x * p.y, -m.y * p.y, -p.y}};
    for (const auto &row : rows) {
      for (int j = 0; j < 9; ++j) {
        for (int k = 0; k < 9; ++k) ata[j * 9 + k] += row[j] * row[k];
      }
    }
  }
  double values[9], vectors[81];
  symmetricEigen(9, ata, values, vectors);
  if (!(values[1] > undeterminedRatio * values[8])) return std::nullopt;
  Mat3 conditioned;
  for (int k = 0; k < 9; ++k) conditioned[k] = vectors[k * 9];
  if (nearlySingular(conditioned)) return std::nullopt;
  const Mat3 full = multiply(multiply(inverseOfSimilarity(*tt), conditioned), *tf);
  if (!(std::fabs(full[8]) > 0.0)) return std::nullopt;
  Mat3 scaled;
  for (int k = 0; k < 9; ++k) {
    scaled[k] = full[k] / full[8];
    if (!std::isfinite(scaled[k])) return std::nullopt;
  }
  return scaled;
}

}  // namespace ostrel::calib
