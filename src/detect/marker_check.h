// Does the frame look like the printed marker here? Given the refined outer
// and inner outlines, the grey levels are read at points of the marker's own
// square (through the projective map of the outer outline): along the ring's
// middle, in the quiet zone round the ring, and where the dot would be
// beside each corner; then the identity's cells and the white margin round
// them through the inner outline (id_cells.h). The printed marker has a ring
// half as bright as the paper, paper outside, a dot beside one corner and
// none beside the other three, an inner outline where the ring's width puts
// it, and inside it paper but for the dark cells of its id.
#pragma once

#include "detect/detect_types.h"
#include "detect/point2.h"
#include "detect/tile_threshold.h"

namespace ostrel {

struct MarkerCheck {
  double score = 0;    // 0..1
  int dotCorner = -1;  // corner of the outer outline with the dot beside it
  int id = -1;         // the identity its cells show, or -1 when they cannot be read
  CellsSeen cells;     // how they were read
};

// The ring's width as a part of its outer side, and the dot's centre beyond
// the outer corner (0, 0) of the marker's square, from the printed design.
inline constexpr double ringWidth = 0.25;
inline constexpr double dotOffset = -0.125;

// A cheap first look with the rough outline: ring darker than paper
// inside and out by about the printed ratio. False rules the outline out.
bool mayBeMarker(const GreyImage &grey, const Quad &outer);

MarkerCheck checkMarker(const GreyImage &grey, const Quad &outer, const Quad &inner);

}  // namespace ostrel
