// The contour search with the loop measurement as a parameter, so that the
// loops a search closes can be observed; the library passes acceptLoop.
#pragma once

#include "api/records.h"
#include "contour/contour_workspace.h"

namespace ostrel {

// Tries the loops that the exploration just made touch: each contact in
// order, and for each contact the pending entries at its point from the
// bottom of the stack up. Returns true once `measure` accepts one; the shape
// record then holds it.
template <class Measure>
bool closeLoops(ContourWorkspace &ws, PathId current, Measure &measure) {
  for (Point h : ws.contacts) {
    findPendingAt(ws, h);
    for (std::int32_t k : ws.matches) {
      assembleLoop(ws.paths, current, h, ws.pending[static_cast<std::size_t>(k)].path,
                   ws.shape.points);
      if (measure(ws.shape)) return true;
    }
  }
  return false;
}

// One contour search from `seed`: expands the topmost pending vertex until a
// loop is accepted or nothing is pending. Appends at most one shape.
template <class Measure>
void traceContourWith(Point seed, ImageBuffer trace, ShapeList &shapes, int width,
                      ContourWorkspace &ws, Measure &&measure) {
  prepareIndex(ws.topAtPoint, width);
  beginSearch(ws);
  pushPending(ws, seed, emptyPath);
  while (!ws.pending.empty()) {
    const PendingEntry entry = popPending(ws);
    exploreVertex(ws, entry.point, trace, width);
    const PathId current = extendPath(ws.paths, entry.path, entry.point);
    if (closeLoops(ws, current, measure)) {
      appendShape(ws, shapes);
      return;
    }
    pushSurvivors(ws, current, trace, width);
  }
}

// Copies `edges` into `trace` with a cleared two-pixel border and lists the
// pixels that are set after the copy in scan order, column by column and each
// column from the top. Only these can start a search: a pixel that is 0
// after the copy stays 0 between searches.
void copyWithBorder(ConstImageBuffer edges, ImageBuffer trace, int width, int height,
                    PointList &seeds);

// Starts a search at every seed that is still set when its turn comes; trace
// and seeds as copyWithBorder leaves them. Stops early once `shapes` holds
// `enough` shapes.
template <class Measure>
void searchSeedsWith(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                     ContourWorkspace &ws, Measure &&measure, std::size_t enough = allShapes) {
  for (Point seed : seeds) {
    if (shapes.size() >= enough) return;
    if (trace[pixelOffset(pointX(seed), pointY(seed), width)] != 0)
      traceContourWith(seed, trace, shapes, width, ws, measure);
  }
}

template <class Measure>
void findShapesWith(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                    int height, Measure &&measure) {
  PointList seeds;
  copyWithBorder(edges, trace, width, height, seeds);
  ContourWorkspace ws;
  searchSeedsWith(trace, seeds, shapes, width, ws, measure);
}

}  // namespace ostrel
