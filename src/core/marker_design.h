// The printed marker, in units of its outer side: a grey square ring, white
// inside but for the grey cells of its id (core/marker_ids.h: the code), a
// dark dot off one outer corner, on white paper with a quiet zone all round. The marker tool prints
// it, the renderers draw it, the detection checks frames against it and the pose places its corners
// by it: every one of them takes these numbers from here.
//
// Why these values (docs/marker.md):
// - the ring is mid-grey, not black: grey-on-white edges come out of the edge
//   stage one pixel thin and close into outlines, while black-on-white edges
//   at oblique angles come out thick and often do not close;
// - the ring is a quarter of the side wide, so that the inner outline is half
//   the side and the marker works from about 50 px in the frame;
// - the dot sits where the detectors look for the orientation: on the line
//   from the inner corner through the outer corner, half their separation
//   beyond the outer corner; it is small, so that its own outline stays under
//   findPattern's smallest shape and is never taken for one;
// - the id's 4 x 4 cells keep a white margin of 0.14 of the side from the
//   inner outline, so that findPattern's outlines and the inner edges'
//   refinement see the inner square as they see the plain marker's (the
//   same answers in 99.4 % of the sweep's scenes, 99.0 % with a margin of
//   1/8), and are printed in the ring's grey, whose edges stay as thin as
//   the ring's; the cells are then 0.055 of the side, read down to markers
//   of about 32 px.
#pragma once

#include <cstdint>

namespace ostrel {

struct MarkerDesign {
  double ringWidth = 0.25;       // ring thickness
  double ringShade = 0.5;        // the ring reflects this part of what the paper does
  std::uint8_t ringGrey = 128;   // the ring's grey level (0 black, 255 white)
  std::uint8_t paperGrey = 255;  // inside the ring and the quiet zone
  double dotRadius = 0.035;      // the orientation dot's radius
  std::uint8_t dotGrey = 0;      // the dot's grey level
  double quietZone = 0.25;       // plain paper on every side of the ring
  double idMargin = 0.14;        // white between the inner outline and the id's grid
  std::uint8_t cellGrey = 128;   // the id's dark cells: the ring's grey

  // The side of the inner square, the white inside the ring.
  constexpr double innerSide() const { return 1 - 2 * ringWidth; }
  // The dot's centre relative to the outer square's corner beside it, along
  // both sides (negative: beyond the corner): half the corner pair's
  // separation, (ringWidth, ringWidth), beyond it.
  constexpr double dotOffset() const { return -ringWidth / 2; }
  // The id's grid of 4 x 4 cells: where it starts along both sides, and one
  // cell's side. Cell (r, c) covers [start + c s, start + (c + 1) s] x
  // [start + r s, start + (r + 1) s], s = cellSide(), start = gridStart().
  constexpr double gridStart() const { return ringWidth + idMargin; }
  constexpr double cellSide() const { return (innerSide() - 2 * idMargin) / 4; }
};

inline constexpr MarkerDesign markerDesign{};

// The grid fits inside the inner square, with its margin all round.
static_assert(markerDesign.cellSide() > 0);

// The printed ring's grey is the byte nearest to its shade of the paper.
static_assert(markerDesign.ringGrey ==
              static_cast<int>(markerDesign.paperGrey * markerDesign.ringShade + 0.5));

}  // namespace ostrel
