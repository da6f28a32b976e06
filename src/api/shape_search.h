#pragma once

#include "contour/contour_workspace.h"
#include "core/records.h"
#include "shape/corner_reduction.h"
#include "trace/seed_columns.h"

// The contour search with the library's shape measurement handed in: the
// searches that find the shapes a detection reports.
namespace ostrel {

// The searches on a trace buffer that holds the closed edge map with a
// cleared border, given the set pixels in scan order (column by column, each
// from the top); `ws` is reused from frame to frame. With `enough`, the
// searches end as soon as that many shapes are found: the shapes found so far
// are the first ones of the full list, and the trace buffer keeps the marks
// of the searches not run (which the next frame clears like any other).
void findShapesInTrace(ImageBuffer trace, const PointList &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough = allShapes);

// As above, with the corner reduction's scratch lists kept by the caller.
void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, CornerScratch &corners, std::size_t enough);

// The same searches with the seeds as the fused filter chain marks them: the
// set is read in scan order only as far as the searches get.
void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, std::size_t enough = allShapes);

}  // namespace ostrel
