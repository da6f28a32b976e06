// The library's contour search started the straightforward way, on a closed
// edge map of the stages in reference/ (3-byte pixels): the map copied into
// a one-byte trace buffer with a cleared two-pixel border, the pixels set
// after the copy listed in scan order, and a search started at every one
// that is still set when its turn comes. The fused chain must hand the
// searches the same trace buffer and seeds, and findPattern's early stop
// must find the first shapes of these full searches.
#pragma once

#include "contour/contour_search.h"
#include "core/records.h"
#include "reference/every_entry_search.h"

namespace ostrel::reference {

// Copies byte 0 of each pixel of `edges` into the trace buffer (a plane of
// one byte per pixel) with a cleared two-pixel border, and lists the pixels
// set after the copy in scan order, column by column and each column from
// the top. Only these can start a search: a pixel that is 0 after the copy
// stays 0 between searches.
void copyWithBorder(ConstImageBuffer edges, ImageBuffer trace, int width, int height,
                    PointList &seeds);

// The library's searches (findShapesInTrace) with the seeds in a list as
// copyWithBorder makes it: a search from every seed still set when its turn
// comes, until `shapes` holds `enough` shapes. A measurement that does not
// answer by the points alone is asked about every entry (EveryEntry).
template <class Measure>
void searchSeeds(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                 ContourWorkspace &ws, Measure &&measure, std::size_t enough = allShapes) {
  for (Point seed : seeds)
    if (!searchFromSeed<RuleFor<Measure>>(seed, trace, shapes, width, ws, measure, enough)) return;
}

// The searches on `edges`, deciding on each closed loop with `measure`;
// accepted shapes are appended to `shapes` in the order found.
template <class Measure>
void searchEdgeMap(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                   int height, Measure &&measure) {
  PointList seeds;
  copyWithBorder(edges, trace, width, height, seeds);
  ContourWorkspace ws;
  searchSeeds(trace, seeds, shapes, width, ws, measure);
}

// The same with the library's shape measurement.
void searchEdgeMap(ConstImageBuffer edges, ImageBuffer trace, ShapeList &shapes, int width,
                   int height);

}  // namespace ostrel::reference
