/*
 * Carries one frame through the filters, the contour search and the pairing, and copies the
 * corners of the first two shapes into a Detection. The buffers are allocated anew for each call.
 */
#include "reference/pipeline.h"

#include "marker/orientation.h"
#include "reference/contour_search.h"
#include "reference/filter_stages.h"
#include "reference/shape_measure.h"

namespace ostrel::reference {

ShapeList measuredShapes(const std::uint8_t *edges, std::vector<std::uint8_t> &trace, int width,
                         int height) {
  ShapeList shapes;
  findShapes(edges, trace.data(), shapes, width, height,
             [](Shape &shape) { return measureShape(shape); });
  return shapes;
}

Detection detect(const std::uint8_t *rgb, int width, int height) {
  // Widened before multiplying: 30000 x 30000 x 3 is 2.7 billion, more than a 32-bit int holds.
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), trace(bytes);
  const WorkBuffers buffers{gray.data(), smooth.data(), edges.data(), scratch.data(), trace.data()};
  runFilters(rgb, buffers, width, height);
  ShapeList shapes = measuredShapes(edges.data(), trace, width, height);
  PointList matched;
  pairShapes(shapes, packedRgbView(rgb, width, height), matched);
  Detection d;
  // Pairing works on the shapes in place, so the test and the corners below read the list as
  // pairShapes left it.
  if (shapes.size() < 2 || shapes[0].points.size() < 4 || shapes[1].points.size() < 4) return d;
  d.found = 1;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 4; ++i) {
      // Shape 0 fills entries 0 to 3 and shape 1 entries 4 to 7.
      d.x[4 * s + i] = pointX(shapes[s].points[i]);
      d.y[4 * s + i] = pointY(shapes[s].points[i]);
    }
  return d;
}

}  // namespace ostrel::reference
