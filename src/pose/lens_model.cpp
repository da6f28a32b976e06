/*
 * Evaluates the lens polynomial together with its Jacobian, so that distort and undistort rest on
 * the same formula. projectToPixel runs forwards: divide by depth, distort, then apply focal
 * lengths and centre. The way back is normalisedFromPixel followed by undistort, which iterates
 * and can fail.
 */
#include "pose/lens_model.h"

#include <cmath>

namespace ostrel::pose {

Distortion distortWithJacobian(const CameraModel &c, Vec2 p) {
  const double x = p.x, y = p.y;
  const double r2 = x * x + y * y;
  const double radial = 1.0 + r2 * (c.k1 + r2 * (c.k2 + r2 * c.k3));
  // d(radial)/d(r2); d(r2)/dx = 2x, d(r2)/dy = 2y.
  const double slope = c.k1 + r2 * (2.0 * c.k2 + r2 * 3.0 * c.k3);
  Distortion d;
  d.value.x = x * radial + 2.0 * c.p1 * x * y + c.p2 * (r2 + 2.0 * x * x);
  d.value.y = y * radial + c.p1 * (r2 + 2.0 * y * y) + 2.0 * c.p2 * x * y;
  // Product rule on x * radial: radial itself plus x * slope * 2x, then the derivatives of the p1
  // and p2 terms.
  d.dxdx = radial + 2.0 * x * x * slope + 2.0 * c.p1 * y + 6.0 * c.p2 * x;
  d.dxdy = 2.0 * x * y * slope + 2.0 * c.p1 * x + 2.0 * c.p2 * y;
  d.dydx = 2.0 * x * y * slope + 2.0 * c.p1 * x + 2.0 * c.p2 * y;
  d.dydy = radial + 2.0 * y * y * slope + 6.0 * c.p1 * y + 2.0 * c.p2 * x;
  return d;
}

namespace {

constexpr int newtonSteps = 30;
constexpr double settled = 1e-12;

}  // namespace

Vec2 distort(const CameraModel &camera, Vec2 ideal) {
  return distortWithJacobian(camera, ideal).value;
}

std::optional<Vec2> undistort(const CameraModel &camera, Vec2 distorted) {
  Vec2 p = distorted;
  for (int step = 0; step < newtonSteps; ++step) {
    const Distortion d = distortWithJacobian(camera, p);
    const double ex = d.value.x - distorted.x, ey = d.value.y - distorted.y;
    // Tested before stepping, so a lens with all coefficients zero returns the starting point in
    // the first round.
    if (std::fabs(ex) <= settled && std::fabs(ey) <= settled) return p;
    const double det = d.dxdx * d.dydy - d.dxdy * d.dydx;
    // The step divides by det, which vanishes where the model folds over; NaN fails this test as
    // well.
    if (!(std::fabs(det) > 1e-12)) return std::nullopt;
    // Solves J * delta = (ex, ey) by Cramer's rule and subtracts delta.
    p.x -= (d.dydy * ex - d.dxdy * ey) / det;
    p.y -= (d.dxdx * ey - d.dydx * ex) / det;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  }
  // The loop tests only before a step, so the point left by the last step is still unchecked here.
  const Vec2 back = distort(camera, p);
  if (std::fabs(back.x - distorted.x) <= settled && std::fabs(back.y - distorted.y) <= settled) {
    return p;
  }
  return std::nullopt;
}

Vec2 normalisedFromPixel(const CameraModel &camera, Vec2 pixel) {
  return {(pixel.x - camera.cx) / camera.fx, (pixel.y - camera.cy) / camera.fy};
}

Vec2 pixelFromNormalised(const CameraModel &camera, Vec2 normalised) {
  return {camera.fx * normalised.x + camera.cx, camera.fy * normalised.y + camera.cy};
}

std::optional<Vec2> projectToPixel(const CameraModel &camera, Vec3 point) {
  // Also turns away NaN, and keeps the division below from meeting a zero depth.
  if (!(point.z > 0.0)) return std::nullopt;
  const Vec2 ideal{point.x / point.z, point.y / point.z};
  return pixelFromNormalised(camera, distort(camera, ideal));
}

}  // namespace ostrel::pose
