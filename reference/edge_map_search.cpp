/*
 * Prepares an edge map for the contour search: it copies one byte per pixel into the trace plane,
 * clears a two-pixel border and lists the remaining edge pixels column by column as seeds.
 */
#include "reference/edge_map_search.h"

#include <vector>

#include "reference/working_buffers.h"
#include "shape/measure_shape.h"
#include "trace/trace_buffer.h"

namespace ostrel::reference {

namespace {

constexpr int borderWidth = 2;

std::size_t toSize(int v) { return static_cast<std::size_t>(v); }

}  // namespace

void copyWithBorder(ConstImageBuffer edges, ImageBuffer trace, int width, int height,
                    PointList &seeds) {
  seeds.clear();
  // Column x is counted in slot x + 1, so after the running sum slot x holds where column x
  // starts.
  std::vector<std::uint32_t> perColumn(toSize(width) + 1, 0);
  PointList rowOrder;
  for (int y = 0; y < height; ++y) {
    const bool innerRow = y >= borderWidth && y <= height - 1 - borderWidth;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t edge = edges[pixelOffset(x, y, width)];
      std::uint8_t &mark = trace[planeIndex(x, y, width)];
      if (innerRow && x >= borderWidth && x <= width - 1 - borderWidth) {
        mark = edge;
        if (edge != 0) {
          rowOrder.push_back(
              makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
          ++perColumn[toSize(x) + 1];
        }
      } else {
        mark = traceClear;
      }
    }
  }
  // Counting sort by column keeps each column's rows in ascending order.
  for (int x = 0; x < width; ++x) perColumn[toSize(x) + 1] += perColumn[toSize(x)];
  seeds.resize(rowOrder.size());
  // For (3,2), (2,3), (2,4), column 2 starts at 0 and column 3 at 2, giving (2,3), (2,4), (3,2).
  for (Point p : rowOrder) seeds[perColumn[pointX(p)]++] = p;
}

void searchEdgeMap(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                   int height) {
  // Must outlive the call below, since the measure holds its address.
  CornerScratch corners;
  searchEdgeMap(edges, trace, shapes, width, height, ShapeMeasure{&corners});
}

}  // namespace ostrel::reference
