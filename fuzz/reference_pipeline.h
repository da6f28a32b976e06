// One detection the plain way, for the fuzzers to compare the library with:
// the filter stages one after the other on fresh buffers, the contour search
// written the plain way, then pairing. It keeps nothing between calls, so any
// state that the library carries from frame to frame must not change its
// answer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "contour/reference_contour.h"
#include "filters/filter_chain.h"
#include "marker/orientation.h"
#include "shape/measure_shape.h"

namespace ostrel::fuzz {

struct Detection {
  std::int32_t found = 0;
  std::int32_t x[8] = {}, y[8] = {};
};

// The shapes of the plain contour search on `edges`, and its trace buffer.
inline ShapeList referenceShapes(const std::uint8_t *edges, std::vector<std::uint8_t> &trace,
                                 int width, int height) {
  ShapeList shapes;
  reference::findShapes(edges, trace.data(), shapes, width, height,
                        [](Shape &shape) { return measureShape(shape); });
  return shapes;
}

inline Detection referenceDetect(const std::uint8_t *rgb, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), trace(bytes);
  const WorkBuffers buffers{gray.data(), smooth.data(), edges.data(), scratch.data(), trace.data()};
  runReferenceFilters(rgb, buffers, width, height);
  ShapeList shapes = referenceShapes(edges.data(), trace, width, height);
  pairShapes(shapes, rgb, width, height);
  Detection d;
  if (shapes.size() < 2 || shapes[0].points.size() < 4 || shapes[1].points.size() < 4) return d;
  d.found = 1;
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < 4; ++i) {
      d.x[4 * s + i] = pointX(shapes[s].points[i]);
      d.y[4 * s + i] = pointY(shapes[s].points[i]);
    }
  return d;
}

}  // namespace ostrel::fuzz
