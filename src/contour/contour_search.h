#pragma once

#include "api/records.h"

namespace ostrel {

// Copies edges into trace with a cleared two-pixel border, then starts a
// contour search at every pixel still set when the column-by-column scan
// reaches it. Accepted shapes are appended to `shapes` in the order found.
void findShapes(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                int height);

// One contour search from `seed`; appends at most one shape.
void traceContour(Point seed, ImageBuffer trace, ShapeList &shapes, int width, int height);

}  // namespace ostrel
