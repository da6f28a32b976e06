// Closed loops for the shape tests: point lists written as coordinate pairs,
// and rectangle outlines walked in unit steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <utility>

#include "core/records.h"

namespace ostrel::test {

inline PointList loop(std::initializer_list<std::pair<int, int>> xy) {
  PointList points;
  for (const auto &[x, y] : xy) points.push_back(makePoint(x, y));
  return points;
}

// The outline of the rectangle with corners (left, top) and (right, bottom)
// in unit steps, one point per pixel of the outline, starting at `start`
// (which must lie on the outline). Clockwise on the image runs along the top
// towards larger x first; counter-clockwise runs down the left side first.
inline PointList rectangleLoop(int left, int top, int right, int bottom, std::pair<int, int> start,
                               bool clockwise) {
  PointList points;
  for (int x = left; x < right; ++x) points.push_back(makePoint(x, top));
  for (int y = top; y < bottom; ++y) points.push_back(makePoint(right, y));
  for (int x = right; x > left; --x) points.push_back(makePoint(x, bottom));
  for (int y = bottom; y > top; --y) points.push_back(makePoint(left, y));
  if (!clockwise) std::reverse(points.begin() + 1, points.end());
  const auto first = std::find(points.begin(), points.end(), makePoint(start.first, start.second));
  std::rotate(points.begin(), first, points.end());
  return points;
}

// Length of the closed polygon, as the measurement step forms it.
inline double loopLength(const PointList &points) {
  double length = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = points[i];
    const Point q = points[(i + 1) % points.size()];
    const double dx = double(pointX(q)) - double(pointX(p));
    const double dy = double(pointY(q)) - double(pointY(p));
    length += std::sqrt(dx * dx + dy * dy);
  }
  return length;
}

// Readable point lists in failure messages.
struct Printed {
  const PointList &points;
};
inline std::ostream &operator<<(std::ostream &out, const Printed &printed) {
  for (Point p : printed.points) out << '(' << pointX(p) << ", " << pointY(p) << ") ";
  return out;
}

}  // namespace ostrel::test
