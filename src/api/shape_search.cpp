#include "api/shape_search.h"

#include <vector>

#include "contour/contour_search.h"
#include "shape/measure_shape.h"

namespace ostrel {

namespace {

constexpr int borderWidth = 2;

// The library's loop measurement. Its answer depends on the loop's points
// alone, which lets a search skip loops it has already had refused.
struct LibraryMeasure {
  static constexpr bool answersByPointsAlone = true;
  bool operator()(Shape &shape) const { return acceptLoop(shape); }
};

}  // namespace

void copyWithBorder(ConstImageBuffer edges, ImageBuffer trace, int width, int height,
                    PointList &seeds) {
  seeds.clear();
  std::vector<std::uint32_t> perColumn(static_cast<std::size_t>(width) + 1, 0);
  PointList rowOrder;
  for (int y = 0; y < height; ++y) {
    const bool innerRow = y >= borderWidth && y <= height - 1 - borderWidth;
    for (int x = 0; x < width; ++x) {
      const std::size_t off = pixelOffset(x, y, width);
      if (innerRow && x >= borderWidth && x <= width - 1 - borderWidth) {
        trace[off] = edges[off];
        trace[off + 1] = edges[off + 1];
        trace[off + 2] = edges[off + 2];
        if (edges[off] != 0) {
          rowOrder.push_back(
              makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
          ++perColumn[static_cast<std::size_t>(x) + 1];
        }
      } else {
        trace[off] = 0;
        trace[off + 1] = 0;
        trace[off + 2] = 0;
      }
    }
  }
  // Counting sort by column keeps each column's rows in ascending order.
  for (int x = 0; x < width; ++x)
    perColumn[static_cast<std::size_t>(x) + 1] += perColumn[static_cast<std::size_t>(x)];
  seeds.resize(rowOrder.size());
  for (Point p : rowOrder) seeds[perColumn[pointX(p)]++] = p;
}

void findShapes(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                int height) {
  findShapesWith(edges, trace, shapes, width, height, LibraryMeasure{});
}

void findShapesInTrace(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  searchSeedsWith(trace, seeds, shapes, width, ws, LibraryMeasure{}, enough);
}

void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  LibraryMeasure measure;
  seeds.visitWhile(
      [&](Point seed) { return searchFromSeed(seed, trace, shapes, width, ws, measure, enough); });
}

void traceContour(Point seed, ImageBuffer trace, ShapeList &shapes, int width, int /*height*/) {
  ContourWorkspace ws;
  traceContourWith(seed, trace, shapes, width, ws, LibraryMeasure{});
}

}  // namespace ostrel
