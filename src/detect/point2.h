// A point or direction in frame coordinates (the centre of pixel (x, y) is
// (x, y)), with the little vector arithmetic the detection needs.
#pragma once

#include <cmath>

namespace ostrel {

struct Point2 {
  double x = 0.0, y = 0.0;
};

inline Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator*(double s, Point2 a) { return {s * a.x, s * a.y}; }
inline double dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point2 a, Point2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Point2 a) { return std::sqrt(dot(a, a)); }

// Four corners of a quadrilateral, in order round it.
struct Quad {
  Point2 corner[4];
};

}  // namespace ostrel
