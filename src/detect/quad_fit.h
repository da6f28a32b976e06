// Four corners from a traced outline: the outline is simplified to a polygon
// (each chain split at its farthest pixel from the chord while that pixel
// lies beyond a tolerance) and kept only when exactly four vertices remain
// and they make a convex, counter-clockwise (on the image) quadrilateral
// that is not degenerate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "detect/outline_trace.h"

namespace ostrel {

// The simplified outline and the working list that made it.
struct QuadFitScratch {
  std::vector<int> vertices;  // outline indices of the polygon's vertices, in order
  std::vector<int> pending;   // chains still to split (pairs of indices)
  double diagonal = 0;        // distance between the outline's two pixels farthest apart
};

// How far an outline may wander from a straight stretch: this many pixels,
// or this share of the distance between its two pixels farthest apart when
// that is more.
struct Tolerance {
  double pixels, share;
};
// The digital outline wanders a pixel or two from the straight side; blur
// rounds the corners by about as much again at any size.
inline constexpr Tolerance outlineTolerance{1.8, 0.035};

// The outline (at least 8 pixels) simplified to a polygon: from its two
// pixels farthest apart, each chain split at its pixel farthest from the
// chord while that pixel lies beyond the tolerance. scratch.vertices
// receives the outline indices of the polygon's vertices in order; false
// when it would need more than `mostVertices`. `visited` grows by the
// pixels looked at.
bool simplifyOutline(const std::vector<OutlinePixel> &outline, Tolerance tolerance,
                     std::size_t mostVertices, QuadFitScratch &scratch, std::int64_t &visited);

// The quadrilateral of a polygon simplified at outlineTolerance: four
// vertices, or up to eight of which the four spanning the largest
// quadrilateral leave the others near its outline (blur rounds corners and
// tile seams bend sides by a pixel or two; a pentagon's fifth corner lies
// far off), convex, counter-clockwise and not degenerate.
bool quadFromPolygon(const std::vector<OutlinePixel> &outline, const QuadFitScratch &polygon,
                     Quad &quad);

// True and `quad` set when the outline is a quadrilateral within a tolerance
// that grows with its size: simplifyOutline with at most eight vertices,
// then quadFromPolygon.
bool fitQuad(const std::vector<OutlinePixel> &outline, QuadFitScratch &scratch, Quad &quad);

// Convex, counter-clockwise on the image, no side shorter than `minSide`
// pixels and no angle sharper than the corners of a square seen at a steep
// slant.
bool isUsableQuad(const Quad &quad, double minSide);

}  // namespace ostrel
