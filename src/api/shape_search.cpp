/*
 * Runs the contour searches from a list or column set of seeds, passing each one a ShapeMeasure
 * that points at corner scratch lists.
 */
#include "api/shape_search.h"

#include "contour/contour_search.h"
#include "shape/measure_shape.h"

namespace ostrel {

void findShapesInTrace(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  CornerScratch corners;
  searchSeedsWith(trace, seeds, shapes, width, ws, ShapeMeasure{&corners}, enough);
}

void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, CornerScratch &corners, std::size_t enough) {
  // One measure serves every seed, so the scratch lists are reused from search to search.
  ShapeMeasure measure{&corners};
  seeds.visitWhile(
      [&](Point seed) { return searchFromSeed(seed, trace, shapes, width, ws, measure, enough); });
}

void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  // These lists live for this call only; frame loops that should keep their memory pass their own.
  CornerScratch corners;
  findShapesInTrace(trace, seeds, shapes, width, ws, corners, enough);
}

}  // namespace ostrel
