// Does the frame look like the printed marker here? Given the refined outer
// and inner outlines, the grey levels are read at points of the marker's own
// square (through the projective map of the outer outline): along the ring's
// middle, in the quiet zone round the ring, and where the dot would be
// beside each corner; then the identity's cells and the white margin round
// them through the inner outline (id_cells.h). The printed marker has a ring
// darker than the paper (half as bright, as printed; any shade and any tone
// curve, as the camera shows it), paper outside, a dot beside one corner and
// none beside the other three, an inner outline where the ring's width puts
// it, and inside it paper but for the dark cells of its id
// (core/marker_design.h; where the levels are read and what they must show,
// core/marker_scoring.h). Levels are judged by their order and their
// contrast against the readings' own noise; a compact stretch of wrong
// readings round the ring is taken for an occluder and costs its share.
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

// A cheap first look with the rough outline (single points, not patches):
// the ring darker than the paper round it beyond the noise, most readings
// on their side of halfway. False rules the outline out.
// `hiddenShare`, when given, receives the share of the ring the look found
// behind an occluder's stretch.
bool mayBeMarker(const GreyImage &grey, const Quad &outer, double *hiddenShare = nullptr);

MarkerCheck checkMarker(const GreyImage &grey, const Quad &outer, const Quad &inner);

}  // namespace ostrel
