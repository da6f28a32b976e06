/*
 * Builds the similarity that normalises a point set, applies it, and removes it again from a
 * fitted homography. A caller conditions both point sets, fits between the moved points, then
 * passes the result with both similarities to unconditioned.
 */
#include "pose/homography_conditioning.h"

#include <cmath>

namespace ostrel::pose {

namespace {

// Relies on the form conditioningOf builds, q = s * p + offset with s > 0, so that p = q / s -
// offset / s.
Mat3 inverseOfSimilarity(const Mat3 &t) {
  const double s = t[0];
  return {1 / s, 0, -t[2] / s, 0, 1 / s, -t[5] / s, 0, 0, 1};
}

// Between conditioned points a homography of a real view is far from
// singular; points on one line give a determinant near zero relative to
// the entries' size.
bool nearlySingular(const Mat3 &h) {
  const double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                     h[2] * (h[3] * h[7] - h[4] * h[6]);
  double norm2 = 0.0;
  for (double v : h) norm2 += v * v;
  const double norm = std::sqrt(norm2);
  // The determinant scales with the cube of the entries, hence norm^3; the negated comparison also
  // counts NaN as singular.
  return !(std::fabs(det) > 1e-6 * norm * norm * norm);
}

}  // namespace

std::optional<Mat3> conditioningOf(std::span<const Vec2> points) {
  const double count = static_cast<double>(points.size());
  double mx = 0.0, my = 0.0;
  for (const Vec2 &p : points) mx += p.x, my += p.y;
  mx /= count, my /= count;
  double spread = 0.0;
  for (const Vec2 &p : points)
    spread += std::sqrt((p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my));
  spread /= count;
  // No points give 0 / 0 = NaN above, which the negated comparison rejects too.
  if (!(spread > 0.0) || !std::isfinite(spread)) return std::nullopt;
  const double s = std::sqrt(2.0) / spread;
  return Mat3{s, 0, -s * mx, 0, s, -s * my, 0, 0, 1};
}

Vec2 applySimilarity(const Mat3 &t, Vec2 p) {
  return {t[0] * p.x + t[1] * p.y + t[2], t[3] * p.x + t[4] * p.y + t[5]};
}

std::optional<Mat3> unconditioned(const Mat3 &conditioned, const Mat3 &fromConditioning,
                                  const Mat3 &toConditioning) {
  if (nearlySingular(conditioned)) return std::nullopt;
  // Read right to left: condition the source point, map it, then undo the target's conditioning.
  const Mat3 full =
      multiply(multiply(inverseOfSimilarity(toConditioning), conditioned), fromConditioning);
  if (!(std::fabs(full[8]) > 0.0)) return std::nullopt;
  Mat3 scaled;
  for (int k = 0; k < 9; ++k) {
    scaled[k] = full[k] / full[8];
    if (!std::isfinite(scaled[k])) return std::nullopt;
  }
  return scaled;
}

}  // namespace ostrel::pose
