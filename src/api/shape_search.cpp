/*
 * Joins the contour searches to the library's loop measurement. Seeds come from an edge map, a
 * point list or SeedColumns, and each entry point hands the search a LibraryMeasure that borrows
 * corner lists, either the caller's or its own for one call.
 */
#include "api/shape_search.h"

#include <vector>

#include "contour/contour_search.h"
#include "shape/measure_shape.h"

namespace ostrel {

namespace {

// The library's loop measurement. Its answer depends on the loop's points
// alone, which lets a search skip loops it has already had refused.
struct LibraryMeasure {
  // Must stay true of acceptLoopWith: the corner lists are scratch and may not influence its
  // verdict.
  static constexpr bool answersByPointsAlone = true;
  bool operator()(Shape &shape) const { return acceptLoopWith(shape, *corners); }
  // Borrowed, so the lists must outlive the search that uses this measure.
  CornerScratch *corners;
};

}  // namespace

void findShapes(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                int height) {
  CornerScratch corners;
  findShapesWith(edges, trace, shapes, width, height, LibraryMeasure{&corners});
}

void findShapesInTrace(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  CornerScratch corners;
  searchSeedsWith(trace, seeds, shapes, width, ws, LibraryMeasure{&corners}, enough);
}

void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, CornerScratch &corners, std::size_t enough) {
  LibraryMeasure measure{&corners};
  // Returning searchFromSeed's answer to visitWhile lets the visit end before the last seed once
  // enough shapes are found.
  seeds.visitWhile(
      [&](Point seed) { return searchFromSeed(seed, trace, shapes, width, ws, measure, enough); });
}

void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough) {
  // These lists are freed on return; runPipeline calls the overload above with lists it keeps
  // between frames.
  CornerScratch corners;
  findShapesInTrace(trace, seeds, shapes, width, ws, corners, enough);
}

void traceContour(Point seed, ImageBuffer trace, ShapeList &shapes, int width, int /*height*/) {
  ContourWorkspace ws;
  CornerScratch corners;
  traceContourWith(seed, trace, shapes, width, ws, LibraryMeasure{&corners});
}

}  // namespace ostrel
