#include "pose/plane_homography.h"

#include <cmath>

#include "pose/small_algebra.h"

namespace ostrel::pose {

namespace {

// A similarity moving the points' centroid to the origin and their mean
// distance from it to sqrt(2), which keeps the least-squares system well
// conditioned whatever the marker's size and position.
std::optional<Mat3> conditioning(const Vec2 *points, int count) {
  double mx = 0.0, my = 0.0;
  for (int i = 0; i < count; ++i) mx += points[i].x, my += points[i].y;
  mx /= count, my /= count;
  double spread = 0.0;
  for (int i = 0; i < count; ++i) {
    spread += std::sqrt((points[i].x - mx) * (points[i].x - mx) +
                        (points[i].y - my) * (points[i].y - my));
  }
  spread /= count;
  if (!(spread > 0.0) || !std::isfinite(spread)) return std::nullopt;
  const double s = std::sqrt(2.0) / spread;
  return Mat3{s, 0, -s * mx, 0, s, -s * my, 0, 0, 1};
}

Mat3 inverseOfSimilarity(const Mat3 &t) {
  const double s = t[0];
  return {1 / s, 0, -t[2] / s, 0, 1 / s, -t[5] / s, 0, 0, 1};
}

Vec2 apply(const Mat3 &t, Vec2 p) {
  return {t[0] * p.x + t[1] * p.y + t[2], t[3] * p.x + t[4] * p.y + t[5]};
}

// Between conditioned points a homography of a real view is far from
// singular; corners on one line (a plane seen edge-on, or no plane at all)
// give a determinant near zero relative to the entries' size.
bool nearlySingular(const Mat3 &h) {
  const double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                     h[2] * (h[3] * h[7] - h[4] * h[6]);
  double norm2 = 0.0;
  for (double v : h) norm2 += v * v;
  const double norm = std::sqrt(norm2);
  return !(std::fabs(det) > 1e-6 * norm * norm * norm);
}

}  // namespace

std::optional<Mat3> fitPlaneHomography(const ModelCorners &model, const ImageCorners &image) {
  Vec2 modelPoints[cornerCount];
  for (int i = 0; i < cornerCount; ++i) modelPoints[i] = {model[i].x, model[i].y};
  const auto tm = conditioning(modelPoints, cornerCount);
  const auto ti = conditioning(image.data(), cornerCount);
  if (!tm || !ti) return std::nullopt;

  // h = (h0 .. h7), h8 = 1; each pair gives two rows of A h = b, solved
  // through the normal equations.
  double ata[64] = {}, atb[8] = {};
  for (int i = 0; i < cornerCount; ++i) {
    const Vec2 m = apply(*tm, modelPoints[i]);
    const Vec2 p = apply(*ti, image[i]);
    const double rows[2][8] = {{m.x, m.y, 1, 0, 0, 0, -m.x * p.x, -m.y * p.x},
                               {0, 0, 0, m.x, m.y, 1, -m.x * p.y, -m.y * p.y}};
    const double rhs[2] = {p.x, p.y};
    for (int r = 0; r < 2; ++r) {
      for (int j = 0; j < 8; ++j) {
        for (int k = 0; k < 8; ++k) ata[j * 8 + k] += rows[r][j] * rows[r][k];
        atb[j] += rows[r][j] * rhs[r];
      }
    }
  }
  double h[8];
  if (!solveLinear(8, ata, atb, h)) return std::nullopt;
  const Mat3 conditioned{h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 1.0};
  if (nearlySingular(conditioned)) return std::nullopt;
  const Mat3 full = multiply(multiply(inverseOfSimilarity(*ti), conditioned), *tm);
  if (!(std::fabs(full[8]) > 0.0)) return std::nullopt;
  Mat3 scaled;
  for (int k = 0; k < 9; ++k) scaled[k] = full[k] / full[8];
  for (double v : scaled) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  return scaled;
}

OriginImage originImage(const Mat3 &h) {
  // At the origin the homography's denominator is h[8] = 1.
  OriginImage o;
  o.point = {h[2], h[5]};
  o.jacobian[0] = h[0] - h[6] * h[2];
  o.jacobian[1] = h[1] - h[7] * h[2];
  o.jacobian[2] = h[3] - h[6] * h[5];
  o.jacobian[3] = h[4] - h[7] * h[5];
  return o;
}

}  // namespace ostrel::pose
