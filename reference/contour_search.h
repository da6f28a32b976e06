// The contour extraction written the plain way: a follower that nests one
// call per pixel, and a search whose stack entries carry whole copies of
// their paths and whose contacts are matched by scanning the stack from the
// bottom. It holds its own step table, turn constants and angle functions
// instead of the library's, so that it checks those too. The library's
// versions must give the same results on every map.
#pragma once

#include <functional>

#include "core/records.h"

namespace ostrel::reference {

// Decides on one closed loop, as shape measurement does.
using LoopMeasure = std::function<bool(Shape &)>;

void followEdge(Point anchor, Point current, int state, double low, double high,
                PointList &frontier, PointList &contacts, ImageBuffer trace, int width);

void traceContour(Point seed, ImageBuffer trace, ShapeList &shapes, int width,
                  const LoopMeasure &measure);

void findShapes(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width, int height,
                const LoopMeasure &measure);

}  // namespace ostrel::reference
