// Does the frame look like the printed marker here? Given the refined outer
// and inner outlines, the grey levels are read at points of the marker's own
// square (through the projective map of the outer outline): along the ring's
// middle, in the quiet zone round the ring, and where the dot would be
// beside each corner; then the identity's cells and the white margin round
// them through the inner outline (id_cells.h). The printed marker has a ring
// half as bright as the paper, paper outside, a dot beside one corner and
// none beside the other three, an inner outline where the ring's width puts
// it, and inside it paper but for the dark cells of its id
// (core/marker_design.h; where the levels are read and what they must show,
// core/marker_scoring.h).
#pragma once

#include "core/geometry.h"
#include "detect/detect_types.h"
#include "detect/grey_plane.h"

namespace ostrel {

struct MarkerCheck {
  double score = 0;    // 0..1
  int dotCorner = -1;  // corner of the outer outline with the dot beside it
  int id = -1;         // the identity its cells show, or -1 when they cannot be read
  CellsSeen cells;     // how they were read
};

// A cheap first look with the rough outline: ring darker than paper
// inside and out by about the printed ratio. False rules the outline out.
bool mayBeMarker(const GreyImage &grey, const Quad &outer);

MarkerCheck checkMarker(const GreyImage &grey, const Quad &outer, const Quad &inner);

}  // namespace ostrel
