#include "calib/plane_pose.h"

#include <cmath>
#include <limits>
#include <vector>

#include "calib/dense_algebra.h"
#include "calib/point_homography.h"
#include "pose/lens_model.h"
#include "pose/plane_homography.h"
#include "pose/small_algebra.h"

namespace ostrel::calib {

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

Mat3 completeRotation(Vec3 c0, Vec3 c1) {
  const Vec3 r0 = normalised(c0);
  const Vec3 r1 = normalised(c1 - dot(r0, c1) * r0);
  return fromColumns(r0, r1, cross(r0, r1));
}

bool finite(const RigidPose &p) {
  for (double v : p.rotation) {
    if (!std::isfinite(v)) return false;
  }
  return std::isfinite(p.translation.x) && std::isfinite(p.translation.y) &&
         std::isfinite(p.translation.z);
}

// The translation that best fits the ideal points for a given rotation:
// each point gives T.x - u T.z = u X.z - X.x and T.y - v T.z = v X.z - X.y,
// X the rotated plane point.
std::optional<Vec3> fitTranslation(const Mat3 &rotation, std::span<const Vec2> plane,
                                   std::span<const Vec2> ideal) {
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
  if (!pose::solveLinear(3, ata, atb, t)) return std::nullopt;
  return Vec3{t[0], t[1], t[2]};
}

constexpr int iterationLimit = 60;

}  // namespace

std::optional<std::array<RigidPose, 2>> planeCandidates(const Mat3 &homography,
                                                        std::span<const Vec2> plane,
                                                        std::span<const Vec2> ideal) {
  const pose::OriginImage o = pose::originImage(homography);
  const Vec3 ray{o.point.x, o.point.y, 1.0};
  const Mat3 rv = rotationOntoAxis(normalised(ray));

  // In the camera turned by rv the origin lies on the optical axis, where
  // the projection's Jacobian is the identity over the depth; B carries the
  // Jacobian from that camera's image to the real one.
  const double b00 = rv[0] - ray.x * rv[6], b01 = rv[1] - ray.x * rv[7];
  const double b10 = rv[3] - ray.y * rv[6], b11 = rv[4] - ray.y * rv[7];
  const double det = b00 * b11 - b01 * b10;
  if (!(std::fabs(det) > 0.0)) return std::nullopt;
  const double *j = o.jacobian;
  const double a00 = (b11 * j[0] - b01 * j[2]) / det, a01 = (b11 * j[1] - b01 * j[3]) / det;
  const double a10 = (b00 * j[2] - b10 * j[0]) / det, a11 = (b00 * j[3] - b10 * j[1]) / det;
  const double gamma = largestSingularValue(a00, a01, a10, a11);
  if (!(gamma > 0.0) || !std::isfinite(gamma)) return std::nullopt;
  const double r00 = a00 / gamma, r01 = a01 / gamma, r10 = a10 / gamma, r11 = a11 / gamma;

  // The third components of the first two columns follow from unit length
  // up to one common sign: the two candidates.
  const double c0 = std::sqrt(std::fmax(0.0, 1.0 - r00 * r00 - r10 * r10));
  double c1 = std::sqrt(std::fmax(0.0, 1.0 - r01 * r01 - r11 * r11));
  if (r00 * r01 + r10 * r11 > 0.0) c1 = -c1;

  std::array<RigidPose, 2> candidates;
  for (int k = 0; k < 2; ++k) {
    const double sign = k == 0 ? 1.0 : -1.0;
    const Mat3 turned = completeRotation({r00, r10, sign * c0}, {r01, r11, sign * c1});
    candidates[k].rotation = multiply(rv, turned);
    const auto t = fitTranslation(candidates[k].rotation, plane, ideal);
    if (!t) return std::nullopt;
    candidates[k].translation = *t;
  }
  return candidates;
}

double planeReprojectionCost(const CameraModel &camera, const RigidPose &pose,
                             std::span<const Vec2> plane, std::span<const Vec2> pixels) {
  double cost = 0.0;
  for (std::size_t i = 0; i < plane.size(); ++i) {
    Vec2 p;
    if (!projectBoardPoint(camera, pose, plane[i], p, nullptr)) {
      return std::numeric_limits<double>::infinity();
    }
    const double dx = p.x - pixels[i].x, dy = p.y - pixels[i].y;
    cost += dx * dx + dy * dy;
  }
  return cost;
}

PlanePose refinePlanePose(const CameraModel &camera, const RigidPose &start,
                          std::span<const Vec2> plane, std::span<const Vec2> pixels) {
  constexpr int n = poseParameterCount;
  PlanePose best{start, planeReprojectionCost(camera, start, plane, pixels)};
  if (!std::isfinite(best.cost)) return best;
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterationLimit && best.cost > 0.0; ++iteration) {
    double jtj[n * n] = {}, jtr[n] = {};
    for (std::size_t i = 0; i < plane.size(); ++i) {
      Vec2 p;
      ProjectionDerivatives d;
      if (!projectBoardPoint(camera, best.pose, plane[i], p, &d)) return best;
      const double r[2] = {p.x - pixels[i].x, p.y - pixels[i].y};
      for (int row = 0; row < 2; ++row) {
        for (int a = 0; a < n; ++a) {
          jtr[a] -= d.pose[row][a] * r[row];
          for (int b = 0; b < n; ++b) jtj[a * n + b] += d.pose[row][a] * d.pose[row][b];
        }
      }
    }
    // Steps of growing damping until one lowers the cost.
    bool improved = false;
    while (!improved && damping < 1e12) {
      double system[n * n], step[n];
      for (int k = 0; k < n * n; ++k) system[k] = jtj[k];
      for (int k = 0; k < n; ++k) {
        system[k * n + k] += damping * (jtj[k * n + k] + 1e-12);
        step[k] = jtr[k];
      }
      if (!solveSymmetric(n, system, step)) {
        damping *= 10;
        continue;
      }
      const RigidPose trial = movedPose(best.pose, step);
      const double cost = planeReprojectionCost(camera, trial, plane, pixels);
      if (cost < best.cost) {
        const double gain = best.cost - cost;
        best = {trial, cost};
        damping = std::fmax(damping / 10, 1e-9);
        improved = true;
        if (gain <= 1e-14 * cost + 1e-24) return best;
      } else {
        damping *= 10;
      }
    }
    if (!improved) break;
  }
  return best;
}

std::optional<PlanePose> estimatePlanePose(const CameraModel &camera, std::span<const Vec2> plane,
                                           std::span<const Vec2> pixels) {
  if (plane.size() < 4 || plane.size() != pixels.size()) return std::nullopt;
  // The plane's points about their centroid: the candidates are taken at
  // the plane's origin, which is then the middle of what is seen.
  double mx = 0.0, my = 0.0;
  for (const Vec2 &p : plane) mx += p.x, my += p.y;
  mx /= static_cast<double>(plane.size()), my /= static_cast<double>(plane.size());
  std::vector<Vec2> centred(plane.size()), ideal(plane.size());
  for (std::size_t i = 0; i < plane.size(); ++i) {
    centred[i] = {plane[i].x - mx, plane[i].y - my};
    const auto p = pose::undistort(camera, pose::normalisedFromPixel(camera, pixels[i]));
    if (!p) return std::nullopt;
    ideal[i] = *p;
  }
  const auto homography = fitPointHomography(centred, ideal);
  if (!homography) return std::nullopt;
  const auto candidates = planeCandidates(*homography, centred, ideal);
  if (!candidates) return std::nullopt;

  // Near the ambiguity both candidates fit almost equally well, and which
  // one is better can change during refinement: refine both, keep the best.
  std::optional<PlanePose> best;
  for (const RigidPose &candidate : *candidates) {
    if (!finite(candidate)) continue;
    const PlanePose refined = refinePlanePose(camera, candidate, centred, pixels);
    if (!std::isfinite(refined.cost) || !finite(refined.pose)) continue;
    if (!best || refined.cost < best->cost) best = refined;
  }
  if (!best) return std::nullopt;
  // Back to the plane's own origin: X_camera = R (X - m) + T = R X + (T - R m).
  const Vec3 shift = multiply(best->pose.rotation, Vec3{mx, my, 0.0});
  best->pose.translation = best->pose.translation - shift;
  return best;
}

}  // namespace ostrel::calib
