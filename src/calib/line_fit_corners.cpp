#include "calib/line_fit_corners.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calib/board_projection.h"

namespace ostrel::calib {

namespace {

// The detector's edge sampling (detect/edge_refine.cpp): the part of each
// side left out at either end, and the points per pixel of side.
constexpr double cornerMargin = 0.12;
constexpr double pointsPerPixel = 0.5;
constexpr int fewestPoints = 10, mostPoints = 40;
// Board points along each side whose images stand for its curve; the curve
// is straight to well under a thousandth of a pixel between neighbours.
constexpr int curveSteps = 64;

struct Line {
  Vec2 point, direction;
};

// Total least squares, as the detector fits its sides.
Line fitLine(const Vec2 *points, int count) {
  Vec2 c{};
  for (int i = 0; i < count; ++i) c = c + points[i];
  c = (1.0 / count) * c;
  double sxx = 0, sxy = 0, syy = 0;
  for (int i = 0; i < count; ++i) {
    const Vec2 d = points[i] - c;
    sxx += d.x * d.x, sxy += d.x * d.y, syy += d.y * d.y;
  }
  const double half = (sxx - syy) / 2;
  const double larger = (sxx + syy) / 2 + std::sqrt(half * half + sxy * sxy);
  const Vec2 d1{sxy, larger - sxx}, d2{larger - syy, sxy};
  const Vec2 d = dot(d1, d1) > dot(d2, d2) ? d1 : d2;
  const double n = length(d);
  return {c, n > 0 ? (1.0 / n) * d : Vec2{1, 0}};
}

bool meet(const Line &a, const Line &b, Vec2 &out) {
  const double denominator = cross(a.direction, b.direction);
  if (!(std::fabs(denominator) > 1e-9)) return false;
  out = a.point + (cross(b.point - a.point, b.direction) / denominator) * a.direction;
  return true;
}

// The line the detector fits to the image of the board's segment from
// `from` to `to`, whose ends appear at `a` and `b`: its edge points lie on
// the curve where the normals of the chord a-b cross it at the detector's
// fractions of the chord.
bool sideLine(const CameraModel &camera, const RigidPose &pose, Vec2 from, Vec2 to, Vec2 a, Vec2 b,
              Line &line) {
  std::array<Vec2, curveSteps + 1> curve;
  std::array<double, curveSteps + 1> along;
  const Vec2 chord = b - a;
  const double chordSquared = dot(chord, chord);
  if (!(chordSquared > 0)) return false;
  for (int j = 0; j <= curveSteps; ++j) {
    const double t = static_cast<double>(j) / curveSteps;
    if (!projectBoardPoint(camera, pose, from + t * (to - from), curve[j], nullptr)) return false;
    along[j] = dot(curve[j] - a, chord) / chordSquared;
  }
  const int count = std::clamp(static_cast<int>(std::sqrt(chordSquared) * pointsPerPixel),
                               fewestPoints, mostPoints);
  std::array<Vec2, mostPoints> points;
  int j = 0;
  for (int i = 0; i < count; ++i) {
    const double f = cornerMargin + (1 - 2 * cornerMargin) * (i + 0.5) / count;
    while (j + 1 < curveSteps && along[j + 1] < f) ++j;
    const double span = along[j + 1] - along[j];
    const double w = span > 0 ? (f - along[j]) / span : 0.0;
    points[i] = curve[j] + w * (curve[j + 1] - curve[j]);
  }
  line = fitLine(points.data(), count);
  return true;
}

}  // namespace

bool bendsLines(const CameraModel &c) {
  return c.k1 != 0 || c.k2 != 0 || c.k3 != 0 || c.p1 != 0 || c.p2 != 0;
}

std::optional<pose::ImageCorners> lineFitCorners(const CameraModel &camera, const RigidPose &pose,
                                                 const BoardPlacement &placement) {
  const pose::ModelCorners model = boardCorners(placement);
  pose::ImageCorners images, fitted;
  for (int i = 0; i < pose::cornerCount; ++i) {
    if (!projectBoardPoint(camera, pose, {model[i].x, model[i].y}, images[i], nullptr))
      return std::nullopt;
  }
  for (int square = 0; square < 2; ++square) {
    const int first = 4 * square;
    Line sides[4];
    for (int k = 0; k < 4; ++k) {
      const int a = first + k, b = first + (k + 1) % 4;
      if (!sideLine(camera, pose, {model[a].x, model[a].y}, {model[b].x, model[b].y}, images[a],
                    images[b], sides[k]))
        return std::nullopt;
    }
    // Corner k is where the side ending at it meets the side starting at it.
    for (int k = 0; k < 4; ++k) {
      if (!meet(sides[(k + 3) % 4], sides[k], fitted[first + k])) return std::nullopt;
    }
  }
  return fitted;
}

pose::ImageCorners withoutLineFitBias(const CameraModel &camera, const RigidPose &pose,
                                      const BoardPlacement &placement,
                                      const pose::ImageCorners &observed) {
  if (!bendsLines(camera)) return observed;
  const auto fitted = lineFitCorners(camera, pose, placement);
  if (!fitted) return observed;
  const pose::ModelCorners model = boardCorners(placement);
  pose::ImageCorners corrected = observed;
  for (int i = 0; i < pose::cornerCount; ++i) {
    Vec2 truth;
    if (!projectBoardPoint(camera, pose, {model[i].x, model[i].y}, truth, nullptr)) return observed;
    corrected[i] = observed[i] - ((*fitted)[i] - truth);
  }
  return corrected;
}

}  // namespace ostrel::calib
