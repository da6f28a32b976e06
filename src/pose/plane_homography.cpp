/*
 * Fits the homography between conditioned points and reads its value and slope at the plane's
 * origin. originImage depends on the scaling to h[8] = 1 that unconditioned leaves behind.
 */
#include "pose/plane_homography.h"

#include "pose/homography_conditioning.h"
#include "pose/small_algebra.h"

namespace ostrel::pose {

std::optional<Mat3> fitPlaneHomography(const ModelCorners &model, const ImageCorners &image) {
  const PlanePoints modelPoints = planeOf(model);
  const auto tm = conditioningOf(modelPoints);
  const auto ti = conditioningOf(image);
  if (!tm || !ti) return std::nullopt;

  // h = (h0 .. h7), h8 = 1; each pair gives two rows of A h = b, solved
  // through the normal equations.
  double ata[64] = {}, atb[8] = {};
  for (int i = 0; i < cornerCount; ++i) {
    const Vec2 m = applySimilarity(*tm, modelPoints[i]);
    const Vec2 p = applySimilarity(*ti, image[i]);
    // From p.x * (h6 * m.x + h7 * m.y + 1) = h0 * m.x + h1 * m.y + h2, with the unknowns moved to
    // one side; the second row does the same for p.y.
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
  return unconditioned({h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 1.0}, *tm, *ti);
}

OriginImage originImage(const Mat3 &h) {
  // At the origin the homography's denominator is h[8] = 1.
  OriginImage o;
  o.point = {h[2], h[5]};
  // Quotient rule at (0, 0): the numerator's slope minus the value there times the denominator's
  // slope.
  o.jacobian[0] = h[0] - h[6] * h[2];
  o.jacobian[1] = h[1] - h[7] * h[2];
  o.jacobian[2] = h[3] - h[6] * h[5];
  o.jacobian[3] = h[4] - h[7] * h[5];
  return o;
}

}  // namespace ostrel::pose
