// Whether a closed contour loop is a quadrilateral, judged by how far it
// has turned at checkpoints along its perimeter: an exact walk that defines
// the answer and a quick one, with an error bound, that settles most loops
// sooner.
#pragma once

#include "core/records.h"

namespace ostrel {

// Whether the closed loop turns like a quadrilateral; on success sets
// shape.reversed (clockwise on the image) and renames it "Quadrilatero".
// Decided by the quick walk, and by the exact walk whenever the quick one
// cannot settle a checkpoint; the result is always that of the exact walk.
bool isQuadrilateral(Shape &shape);

// The straightforward walk, with the correctly rounded arc cosine at every
// point: the reference that defines the result. Same contract as
// isQuadrilateral.
bool exactQuadrilateralTest(Shape &shape);

// The walk with the quick arc cosine and an error bound carried along. It
// writes nothing; `reversed` is meaningful only when the loop passes.
enum class QuickVerdict { fails, passes, undecided };
struct QuickQuadrilateralResult {
  QuickVerdict verdict;
  bool reversed;
};
QuickQuadrilateralResult quickQuadrilateralTest(const Shape &shape);

}  // namespace ostrel
