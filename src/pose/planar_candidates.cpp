#include "pose/planar_candidates.h"

#include <cmath>

#include "pose/plane_homography.h"
#include "pose/small_algebra.h"

namespace ostrel::pose {

namespace {

// The rotation taking the optical axis (0, 0, 1) onto the unit vector t,
// about their common perpendicular: I + K + K^2 / (1 + t.z), K the cross
// product matrix of (0, 0, 1) x t. Needs t.z > -1; here t.z > 0.
Mat3 rotationOntoAxis(Vec3 t) {
  const double kx = -t.y, ky = t.x;
  const Mat3 k{0, 0, ky, 0, 0, -kx, -ky, kx, 0};
  const Mat3 kk = multiply(k, k);
  const double f = 1.0 / (1.0 + t.z);
  Mat3 r;
  for (int i = 0; i < 9; ++i) r[i] = identity3[i] + k[i] + f * kk[i];
  return r;
}

// Largest singular value of the 2 x 2 matrix (a b; c d).
double largestSingularValue(double a, double b, double c, double d) {
  const double s = std::sqrt((a + d) * (a + d) + (b - c) * (b - c));
  const double t = std::sqrt((a - d) * (a - d) + (b + c) * (b + c));
  return 0.5 * (s + t);
}

Vec3 normalised(Vec3 v) { return (1.0 / std::sqrt(dot(v, v))) * v; }

// The nearest rotation with the given first two columns, by Gram-Schmidt.
Mat3 completeRotation(Vec3 c0, Vec3 c1) {
  const Vec3 r0 = normalised(c0);
  const Vec3 r1 = normalised(c1 - dot(r0, c1) * r0);
  return fromColumns(r0, r1, cross(r0, r1));
}

// The translation that best fits the ideal points for a given rotation
// (linear least squares on the projection equations).
std::optional<Vec3> fitTranslation(const Mat3 &rotation, std::span<const Vec2> plane,
                                   std::span<const Vec2> ideal) {
  // Each point: T.x - u T.z = u X.z - X.x and T.y - v T.z = v X.z - X.y,
  // with X the rotated plane point.
  double ata[9] = {}, atb[3] = {};
  for (std::size_t i = 0; i < plane.size(); ++i) {
    const Vec3 x = multiply(rotation, Vec3{plane[i].x, plane[i].y, 0.0});
    const double u = ideal[i].x, v = ideal[i].y;
    const double rows[2][3] = {{1, 0, -u}, {0, 1, -v}};
    const double rhs[2] = {u * x.z - x.x, v * x.z - x.y};
    for (int r = 0; r < 2; ++r) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) ata[j * 3 + k] += rows[r][j] * rows[r][k];
        atb[j] += rows[r][j] * rhs[r];
      }
    }
  }
  double t[3];
  if (!solveLinear(3, ata, atb, t)) return std::nullopt;
  return Vec3{t[0], t[1], t[2]};
}

}  // namespace

std::optional<std::array<RigidPose, 2>> planarCandidates(const Mat3 &homography,
                                                         std::span<const Vec2> plane,
                                                         std::span<const Vec2> ideal) {
  const OriginImage o = originImage(homography);
  const Vec3 ray{o.point.x, o.point.y, 1.0};
  const Vec3 axis = normalised(ray);
  const Mat3 rv = rotationOntoAxis(axis);

  // In the camera turned by rv the origin lies on the optical axis, where
  // the projection's Jacobian is the identity over the depth; B carries the
  // Jacobian from that camera's image to the real one.
  const double b00 = rv[0] - ray.x * rv[6], b01 = rv[1] - ray.x * rv[7];
  const double b10 = rv[3] - ray.y * rv[6], b11 = rv[4] - ray.y * rv[7];
  const double det = b00 * b11 - b01 * b10;
  if (!(std::fabs(det) > 0.0)) return std::nullopt;
  const double *j = o.jacobian;
  // a = B^-1 J: the top-left 2 x 2 block of the turned rotation, times
  // 1 / depth along the axis.
  const double a00 = (b11 * j[0] - b01 * j[2]) / det, a01 = (b11 * j[1] - b01 * j[3]) / det;
  const double a10 = (b00 * j[2] - b10 * j[0]) / det, a11 = (b00 * j[3] - b10 * j[1]) / det;
  const double gamma = largestSingularValue(a00, a01, a10, a11);
  if (!(gamma > 0.0) || !std::isfinite(gamma)) return std::nullopt;
  const double r00 = a00 / gamma, r01 = a01 / gamma, r10 = a10 / gamma, r11 = a11 / gamma;

  // The third components of the first two columns follow from unit length
  // up to one common sign: the two candidates.
  const double b0 = std::sqrt(std::fmax(0.0, 1.0 - r00 * r00 - r10 * r10));
  double b1 = std::sqrt(std::fmax(0.0, 1.0 - r01 * r01 - r11 * r11));
  if (r00 * r01 + r10 * r11 > 0.0) b1 = -b1;

  std::array<RigidPose, 2> candidates;
  for (int k = 0; k < 2; ++k) {
    const double sign = k == 0 ? 1.0 : -1.0;
    const Mat3 turned = completeRotation({r00, r10, sign * b0}, {r01, r11, sign * b1});
    candidates[k].rotation = multiply(rv, turned);
    const auto t = fitTranslation(candidates[k].rotation, plane, ideal);
    if (!t) return std::nullopt;
    candidates[k].translation = *t;
  }
  return candidates;
}

}  // namespace ostrel::pose
