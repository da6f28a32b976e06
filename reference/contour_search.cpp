#include "reference/contour_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reference/follower_maths.h"
#include "reference/working_buffers.h"

namespace ostrel::reference {

namespace {

// The follower's constants as the rules of the exploration state them: pi,
// its half and its double rounded to four decimals, used as they stand. The
// library keeps its own; these are written here again on purpose, so that a
// wrong digit on either side makes the two differ.
constexpr double quarterTurn = 1.5708;
constexpr double halfTurn = 3.1416;
constexpr double fullTurn = 6.2832;

// Sector codes: 0 the anchor, 1 straight below, 2 straight above, 3 straight
// left, 4 straight right, 5 lower left, 6 lower right, 7 upper left, 8 upper
// right. Rows: the current pixel's sector; columns: the neighbours in
// visiting order NW, W, SW, N, S, NE, E, SE; -1: the step is not allowed.
constexpr int no = -1;
constexpr int stepTable[9][8] = {
    {7, 3, 5, 2, 1, 8, 4, 6},       // anchor: every step, coded by its direction
    {no, 5, 5, no, 1, no, 6, 6},    // straight below: never up
    {7, 7, no, 2, no, 8, 8, no},    // straight above: never down
    {7, 3, 5, 7, 5, no, no, no},    // straight left: never right
    {no, no, no, 8, 6, 8, 4, 6},    // straight right: never left
    {no, 5, 5, no, 5, no, no, no},  // lower left: left, down or both
    {no, no, no, no, 6, no, 6, 6},  // lower right: right, down or both
    {7, 7, no, 7, no, no, no, no},  // upper left: left, up or both
    {no, no, no, 8, no, 8, 8, no},  // upper right: right, up or both
};

bool stepCode(int state, int dx, int dy, int &code) {
  if (state < 0 || state > 8 || (dx == 0 && dy == 0)) return false;
  const int column = (dx + 1) * 3 + (dy + 1);  // 0..8 with 4 the pixel itself
  const int entry = stepTable[state][column < 4 ? column : column - 1];
  if (entry == no) return false;
  code = entry;
  return true;
}

double angleFor(int code, int dx, int dy) {
  const double b =
      dx == 0 ? quarterTurn : followerAtan(static_cast<double>(dy) / static_cast<double>(dx));
  switch (code) {
    case 1:
      return quarterTurn;
    case 2:
      return -quarterTurn;
    case 3:
      return halfTurn;
    case 4:
      return 0.0;
    case 5:
      return b + halfTurn;
    case 7:
      return b - halfTurn;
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
        if (state == 3 && code == 7) {
          lower = low - fullTurn;
          upper = high - fullTurn;
        }
        if (lower <= theta && theta <= upper) {
          if (d > 2) {
            const double a = followerAsin(2 / d);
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
    followEdge(p, p, 0, -fullTurn, fullTurn, frontier, contacts, trace, width);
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
