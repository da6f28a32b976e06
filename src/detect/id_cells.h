// Reading a marker's identity: the grey level of each of the 16 cells of
// the grid inside the inner square (core/marker_ids.h) is read through the
// marker's projective map, turned into darkness against the paper's level
// there, and compared with what every codeword would show through the
// measured blur; the white margin between the grid and the inner outline is
// read too and checked against the same picture.
#pragma once

#include "core/geometry.h"
#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "detect/grey_plane.h"

namespace ostrel {

// The paper's grey level across the marker, as a plane over the frame: the
// light may change across the marker, the paper does not.
struct PaperLight {
  double base = 0, perX = 0, perY = 0;
  double at(Vec2 p) const { return base + perX * p.x + perY * p.y; }
};

struct IdCells {
  int id = -1;            // the decided id, or -1
  bool readable = false;  // the cells are large and sharp enough to be read
  double agreement = 0;   // 0..1: the inside looks like the best codeword's picture
  IdReading reading;      // the decoding's figures
  double cellPixels = 0;  // the smallest cell side in the frame, pixels
};

// `square` maps the marker's own square (corner 0 the dot's corner, at
// (0, 0)) onto the frame, where `design` places the ring and the grid;
// `ringDarkness` is the ring's measured darkness (1 - ring / paper) and
// `blur` the measured edge spread (edge_blur.h), negative when unknown.
IdCells readIdCells(const GreyImage &grey, const Homography &square, const MarkerDesign &design,
                    const PaperLight &paper, double ringDarkness, double blur);

// The map of the marker's own square onto the frame through its inner
// outline (corner 0 the dot's): the inner square [t, 1 - t]^2 onto `inner`.
Homography squareThroughInner(const Quad &inner, double ringWidth);

}  // namespace ostrel
