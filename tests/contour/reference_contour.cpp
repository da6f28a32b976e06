/*
 * Finds closed loops in an edge map by plain recursion and copied paths. findShapes copies the map
 * into trace and starts traceContour at each pixel still set; that keeps a stack of open path
 * ends, while followEdge walks on from one end and reports where it stopped and which waiting ends
 * it touched. All three share trace, where 255 is an unwalked edge, 1 a pixel on the current walk,
 * 2 a waiting end and 0 nothing to follow.
 */
#include "contour/reference_contour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/portable_math.h"
#include "contour/edge_follower.h"
#include "contour/step_code.h"

namespace ostrel::reference {

namespace {

// The arctangent cannot tell opposite directions apart, so the code picks the half plane. For code
// 5 with dx = -1 and dy = 1, b is -pi/4 and the result 3pi/4.
double angleFor(int code, int dx, int dy) {
  const double b =
      dx == 0 ? followerHalfPi : portableAtan(static_cast<double>(dy) / static_cast<double>(dx));
  switch (code) {
    case 1:
      return followerHalfPi;
    case 2:
      return -followerHalfPi;
    case 3:
      return followerPi;
    case 4:
      return 0.0;
    case 5:
      return b + followerPi;
    case 7:
      return b - followerPi;
    default:
      return b;
  }
}

struct PathEntry {
  Point point;
  PointList path;
};

}  // namespace

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width) {
  const std::size_t off = pixelOffset(pointX(current), pointY(current), width);
  trace[off] = 1;
  trace[off + 1] = 0;
  trace[off + 2] = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const int x = pointX(current) + dx;
      const int y = pointY(current) + dy;
      const Point n = makePoint(x, y);
      const std::uint8_t u = trace[pixelOffset(x, y, width)];
      int code = 0;
      const bool allowed = stepCode(state, dx, dy, code);
      const int ddx = x - pointX(anchor);
      const int ddy = y - pointY(anchor);
      const double d = std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy));
      if (u == 0) continue;
      if (u == 2 && d > 3) contacts.push_back(n);
      if (allowed) {
        const double theta = angleFor(code, ddx, ddy);
        double lower = low;
        double upper = high;
        // Angles jump from pi to -pi between straight left and upper left, so the window moves
        // down a full turn. A window of 3.0 to 3.3 becomes about -3.28 to -2.98 and still admits
        // offset (-10, -1) at -3.04.
        if (state == 3 && code == 7) {
          lower = low - followerTwoPi;
          upper = high - followerTwoPi;
        }
        if (lower <= theta && theta <= upper) {
          // The farther the pixel, the narrower the window: at d = 4 it is asin(0.5), 30 degrees
          // to each side. At d <= 2 the ratio reaches 1 or more, so the window passes on
          // unchanged.
          if (d > 2) {
            const double a = portableAsin(2 / d);
            followEdge(anchor, n, code, std::max(lower, theta - a), std::min(upper, theta + a),
                       frontier, contacts, trace, width);
          } else {
            followEdge(anchor, n, code, lower, upper, frontier, contacts, trace, width);
          }
          continue;
        }
      }
      if (u == 255) frontier.push_back(n);
    }
  }
  trace[off] = 0;
}

void traceContour(Point seed, ImageBuffer trace, ShapeList &shapes, int width,
                  const LoopMeasure &measure) {
  std::vector<PathEntry> pathStack;
  pathStack.push_back({seed, {}});
  Shape shape;
  while (!pathStack.empty()) {
    PathEntry current = pathStack.back();
    pathStack.pop_back();
    PointList frontier, contacts, survivors;
    const Point p = current.point;
    followEdge(p, p, 0, -followerTwoPi, followerTwoPi, frontier, contacts, trace, width);
    // A pixel noted early may have been walked through and cleared later, so this filter must wait
    // until followEdge returns.
    for (Point f : frontier)
      if (trace[pixelOffset(pointX(f), pointY(f), width)] != 0) survivors.push_back(f);
    current.path.push_back(p);
    for (Point h : contacts) {
      for (std::size_t k = 0; k < pathStack.size(); ++k) {
        if (pathStack[k].point != h) continue;
        const PointList &c = current.path;
        const PointList &l = pathStack[k].path;
        int equal = 0;
        for (std::size_t t = 0; t < c.size() && t < l.size(); ++t)
          if (c[t] == l[t]) ++equal;
        // Both paths begin with the seed, so equal is at least 1 and m cannot wrap. Paths S A B
        // and S A D give m = 1 and the loop A B h D.
        const std::size_t m = static_cast<std::size_t>(equal - 1);
        shape.points.clear();
        for (std::size_t t = m; t < c.size(); ++t) shape.points.push_back(c[t]);
        shape.points.push_back(h);
        for (std::size_t t = l.size() - 1; t > m; --t) shape.points.push_back(l[t]);
        if (measure(shape)) {
          shapes.push_back(shape);
          return;
        }
      }
    }
    for (Point f : survivors) {
      trace[pixelOffset(pointX(f), pointY(f), width)] = 2;
      pathStack.push_back({f, current.path});
    }
  }
}

void findShapes(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width, int height,
                const LoopMeasure &measure) {
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const std::size_t off = pixelOffset(x, y, width);
      // The cleared border of two pixels keeps the unchecked neighbour reads in followEdge inside
      // the buffer.
      const bool inside = x >= 2 && x <= width - 3 && y >= 2 && y <= height - 3;
      for (int c = 0; c < 3; ++c) trace[off + c] = inside ? edges[off + c] : 0;
    }
  }
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (trace[pixelOffset(x, y, width)] != 0)
        traceContour(makePoint(x, y), trace, shapes, width, measure);
}

}  // namespace ostrel::reference
