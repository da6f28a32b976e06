// The geometry every stage speaks: points and directions in the plane (in a
// frame the centre of pixel (x, y) is the point (x, y)) and in space,
// quadrilaterals, row-major 3 x 3 matrices and plane projective maps. Each
// operation is written out once, in one order of floating-point operations,
// so that every build computes the same bits: the detection's corners and
// the pose are compared bit for bit across platforms.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel {

struct Vec2 {
  double x = 0.0, y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec2 a) { return std::sqrt(dot(a, a)); }

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Four corners of a quadrilateral, in order round it.
struct Quad {
  Vec2 corner[4];
};

inline Vec2 centreOf(const Quad &q) {
  return 0.25 * (q.corner[0] + q.corner[1] + q.corner[2] + q.corner[3]);
}

// The mean length of the four sides.
inline double meanSide(const Quad &q) {
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += length(q.corner[(k + 1) & 3] - q.corner[k]);
  return sum / 4;
}

// The share (0..1) of the segment from p to q that lies in the frame of
// width x height pixels shrunk by `slack` on every side.
inline double shareInsideFrame(Vec2 p, Vec2 q, int width, int height, double slack) {
  double from = 0, to = 1;
  const Vec2 d = q - p;
  const double limits[4][2] = {{-d.x, p.x - slack},
                               {d.x, width - 1 - slack - p.x},
                               {-d.y, p.y - slack},
                               {d.y, height - 1 - slack - p.y}};
  for (const auto &e : limits) {
    if (e[0] == 0) {
      if (e[1] < 0) return 0;
      continue;
    }
    const double t = e[1] / e[0];
    if (e[0] < 0)
      from = std::max(from, t);
    else
      to = std::min(to, t);
  }
  return std::max(0.0, to - from);
}

// The distance from p to the nearest point of the segment from a to b.
inline double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-12), 0.0, 1.0);
  return length(p - (a + t * ab));
}

// Row-major 3 x 3.
using Mat3 = std::array<double, 9>;

inline constexpr Mat3 identity3{1, 0, 0, 0, 1, 0, 0, 0, 1};

Vec3 multiply(const Mat3 &m, Vec3 v);
Mat3 multiply(const Mat3 &a, const Mat3 &b);
Mat3 fromColumns(Vec3 c0, Vec3 c1, Vec3 c2);

// The inverse by the adjugate over the determinant; not finite for a
// singular matrix. The test kit's scenes use it; written here, inline, so
// that it stays one definition and the library holds no copy it never runs.
inline Mat3 inverse(const Mat3 &m) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
          (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
          (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
          (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
          (m[0] * m[4] - m[1] * m[3]) / det};
}

// A plane projective map: (u, v) goes to (m0 u + m1 v + m2, m3 u + m4 v + m5)
// over m6 u + m7 v + m8.
struct Homography {
  Mat3 m;

  Vec2 apply(double u, double v) const {
    const double w = m[6] * u + m[7] * v + m[8];
    return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
  }
};

// The map from a marker's own square (u, v in [0, 1]) onto `quad`: corner i
// of the quadrilateral is the image of (0,0), (0,1), (1,1), (1,0).
Homography unitSquareTo(const Quad &quad);

}  // namespace ostrel
