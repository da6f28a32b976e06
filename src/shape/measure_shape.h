// One closed contour loop measured and judged: its perimeter, area and
// centre, the size and quadrilateral tests it must pass to be a shape, and
// its reduction to four corners counter-clockwise on the image.
#pragma once

#include "core/records.h"
#include "shape/corner_reduction.h"

namespace ostrel {

constexpr double minimumPerimeter = 20.0;
constexpr double minimumArea = 500.0;

// Measures the closed loop in shape.points, tests it and, when accepted,
// reduces it to four corners counter-clockwise on the image, with the corner
// reduction's scratch lists kept by the caller.
bool measureShapeWith(Shape &shape, CornerScratch &scratch);

// The same answer as measureShapeWith, for a caller that needs only the
// answer: a loop too small by area is refused before anything is measured,
// and the fields of a refused shape are then left as they were.
bool acceptLoopWith(Shape &shape, CornerScratch &scratch);

// acceptLoopWith as the contour search's measurement (contour_search.h),
// with the corner reduction's scratch lists kept by the caller. Its answer
// depends on the loop's points alone, which lets a search skip loops it has
// already had refused.
struct ShapeMeasure {
  static constexpr bool answersByPointsAlone = true;
  bool operator()(Shape &shape) const { return acceptLoopWith(shape, *corners); }
  CornerScratch *corners;
};

}  // namespace ostrel
