#include "calib/board_projection.h"

#include "pose/lens_model.h"
#include "pose/small_algebra.h"

namespace ostrel::calib {

bool projectBoardPoint(const CameraModel &c, const RigidPose &pose, Vec2 board, Vec2 &pixel,
                       ProjectionDerivatives *d) {
  const Mat3 &r = pose.rotation;
  // The board point turned into the camera's axes, before the translation.
  const Vec3 turned{r[0] * board.x + r[1] * board.y, r[3] * board.x + r[4] * board.y,
                    r[6] * board.x + r[7] * board.y};
  const Vec3 p = turned + pose.translation;
  if (!(p.z > 0.0)) return false;
  const double iz = 1.0 / p.z;
  const double x = p.x * iz, y = p.y * iz;
  const pose::Distortion lens = pose::distortWithJacobian(c, {x, y});
  const double xd = lens.value.x, yd = lens.value.y;
  pixel = {c.fx * xd + c.cx, c.fy * yd + c.cy};
  if (!d) return true;

  const double r2 = x * x + y * y, r4 = r2 * r2, r6 = r4 * r2;
  double *du = d->camera[0], *dv = d->camera[1];
  du[0] = xd, du[1] = 0.0, du[2] = 1.0, du[3] = 0.0;
  dv[0] = 0.0, dv[1] = yd, dv[2] = 0.0, dv[3] = 1.0;
  du[4] = c.fx * x * r2, du[5] = c.fx * x * r4, du[8] = c.fx * x * r6;
  dv[4] = c.fy * y * r2, dv[5] = c.fy * y * r4, dv[8] = c.fy * y * r6;
  du[6] = c.fx * 2.0 * x * y, du[7] = c.fx * (r2 + 2.0 * x * x);
  dv[6] = c.fy * (r2 + 2.0 * y * y), dv[7] = c.fy * 2.0 * x * y;

  // d(u, v) / d(camera point): through the lens model's Jacobian
  // d(xd, yd) / d(x, y) and x = X / Z, y = Y / Z.
  const double a00 = c.fx * lens.dxdx, a01 = c.fx * lens.dxdy, a10 = c.fy * lens.dydx,
               a11 = c.fy * lens.dydy;
  const double g[2][3] = {{a00 * iz, a01 * iz, -(a00 * x + a01 * y) * iz},
                          {a10 * iz, a11 * iz, -(a10 * x + a11 * y) * iz}};
  // The camera point moves by dt under a translation step and by
  // 2 w x turned under a rotation step (the Cayley rotation's first order).
  for (int row = 0; row < 2; ++row) {
    const double gx = g[row][0], gy = g[row][1], gz = g[row][2];
    d->pose[row][0] = 2.0 * (gz * turned.y - gy * turned.z);
    d->pose[row][1] = 2.0 * (gx * turned.z - gz * turned.x);
    d->pose[row][2] = 2.0 * (gy * turned.x - gx * turned.y);
    d->pose[row][3] = gx;
    d->pose[row][4] = gy;
    d->pose[row][5] = gz;
  }
  return true;
}

void cameraParameters(const CameraModel &c, double *out) {
  const double values[cameraParameterCount] = {c.fx, c.fy, c.cx, c.cy, c.k1,
                                               c.k2, c.p1, c.p2, c.k3};
  for (int k = 0; k < cameraParameterCount; ++k) out[k] = values[k];
}

CameraModel cameraFromParameters(const double *p) {
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
}

CameraModel movedCamera(const CameraModel &camera, const double *step) {
  double p[cameraParameterCount];
  cameraParameters(camera, p);
  for (int k = 0; k < cameraParameterCount; ++k) p[k] += step[k];
  return cameraFromParameters(p);
}

RigidPose movedPose(const RigidPose &pose, const double *step) {
  RigidPose m;
  m.rotation = multiply(pose::cayleyRotation({step[0], step[1], step[2]}), pose.rotation);
  m.translation = pose.translation + Vec3{step[3], step[4], step[5]};
  return m;
}

}  // namespace ostrel::calib
