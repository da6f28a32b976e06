/*
 * Builds poses from angles and a position, projects their corners to pixels through the lens, and
 * measures how far an estimate lies from the truth. Rotations are row-major and take marker
 * coordinates to camera coordinates, with z pointing away from the camera. The projection writes
 * the lens formula out itself, so an error in the library's lens code can't cancel out in a test.
 */
#include "known_poses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geometry.h"
#include "core/marker_design.h"

namespace ostrel::testing {

namespace {

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

// The focal lengths differ and the centre is off (320, 240), so swapping x and y changes the
// pixels.
ostrel_camera camera640(std::array<double, 5> distortion) {
  ostrel_camera c{600.0, 610.0, 322.5, 238.0, {}};
  for (int i = 0; i < 5; ++i) c.distortion[i] = distortion[i];
  return c;
}

KnownPose makePose(std::string name, const ostrel_camera &camera, double side, double turnDeg,
                   double tiltXDeg, double tiltYDeg, double x, double y, double z) {
  const double a = radians(turnDeg), b = radians(tiltXDeg), c = radians(tiltYDeg);
  const Mat3 turn{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  const Mat3 tiltX{1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
  const Mat3 tiltY{std::cos(c), 0, std::sin(c), 0, 1, 0, -std::sin(c), 0, std::cos(c)};
  // The rightmost factor acts first: turn, then the y tilt, then the x tilt. Another order gives a
  // different pose once two angles are nonzero.
  const Mat3 r = multiply(multiply(tiltX, tiltY), turn);
  KnownPose p{std::move(name), camera, side, {}, {x, y, z}};
  std::copy(r.begin(), r.end(), p.rotation);
  return p;
}

ostrel_marker projectCorners(const KnownPose &p) {
  static const double signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  ostrel_marker m{};
  const double *k = p.camera.distortion;
  for (int i = 0; i < 8; ++i) {
    const double half = i < 4 ? p.side / 2 : p.side * markerDesign.innerSide() / 2;
    const double mx = signs[i % 4][0] * half, my = signs[i % 4][1] * half;
    const double *r = p.rotation;
    // The marker lies in its plane z = 0, so the rotation's third column drops out.
    const double cx = r[0] * mx + r[1] * my + p.translation[0];
    const double cy = r[3] * mx + r[4] * my + p.translation[1];
    const double cz = r[6] * mx + r[7] * my + p.translation[2];
    // Needs cz above zero at each corner, which the chosen pose must ensure. Facing at 40 with
    // side 10, outer corner 0 has x = -5 / 40 = -0.125, and without distortion lands at 600 *
    // -0.125 + 322.5 = 247.5.
    const double x = cx / cz, y = cy / cz, rr = x * x + y * y;
    // Distortion order is two radial terms, two tangential, then the third radial one, hence k[4]
    // here.
    const double radial = 1 + k[0] * rr + k[1] * rr * rr + k[4] * rr * rr * rr;
    const double xd = x * radial + 2 * k[2] * x * y + k[3] * (rr + 2 * x * x);
    const double yd = y * radial + k[2] * (rr + 2 * y * y) + 2 * k[3] * x * y;
    float *out = i < 4 ? m.outer[i] : m.inner[i - 4];
    out[0] = static_cast<float>(p.camera.fx * xd + p.camera.cx);
    out[1] = static_cast<float>(p.camera.fy * yd + p.camera.cy);
  }
  m.score = 1.0f;
  return m;
}

double rotationErrorDeg(const double *a, const double *b) {
  double trace = 0.0;  // of a^T b
  for (int i = 0; i < 9; ++i) trace += a[i] * b[i];
  // A rotation by t has trace 1 + 2 cos t. Rounding can push the cosine just past 1 for equal
  // rotations, where acos would return NaN.
  const double c = std::clamp((trace - 1.0) / 2.0, -1.0, 1.0);
  return std::acos(c) * 180.0 / std::numbers::pi;
}

double translationError(const double *a, const double *b) {
  const double d = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  // Relative to b, the truth, which must not be zero; swapping the arguments changes the result.
  return d / std::hypot(b[0], b[1], b[2]);
}

}  // namespace ostrel::testing
