// Four corners from a traced outline: the outline is simplified to a polygon
// (each chain split at its farthest pixel from the chord while that pixel
// lies beyond a tolerance) and kept only when exactly four vertices remain
// and they make a convex, counter-clockwise (on the image) quadrilateral
// that is not degenerate.
#pragma once

#include <vector>

#include "core/geometry.h"
#include "detect/outline_trace.h"

namespace ostrel {

struct QuadFitScratch {
  std::vector<int> vertices;  // outline indices of the polygon's vertices
  std::vector<int> pending;   // chains still to split (pairs of indices)
};

// True and `quad` set when the outline is a quadrilateral within a tolerance
// that grows with its size.
bool fitQuad(const std::vector<OutlinePixel> &outline, QuadFitScratch &scratch, Quad &quad);

// Convex, counter-clockwise on the image, no side shorter than `minSide`
// pixels and no angle sharper than the corners of a square seen at a steep
// slant.
bool isUsableQuad(const Quad &quad, double minSide);

}  // namespace ostrel
