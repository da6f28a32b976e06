// The printed marker, in units of its outer side: a grey square ring, white
// inside, a dark dot off one outer corner, on white paper with a quiet zone
// all round. The marker tool prints it, the renderers draw it, the detection
// checks frames against it and the pose places its corners by it: every one
// of them takes these numbers from here.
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
//   findPattern's smallest shape and is never taken for one.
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

  // The side of the inner square, the white inside the ring.
  constexpr double innerSide() const { return 1 - 2 * ringWidth; }
  // The dot's centre relative to the outer square's corner beside it, along
  // both sides (negative: beyond the corner): half the corner pair's
  // separation, (ringWidth, ringWidth), beyond it.
  constexpr double dotOffset() const { return -ringWidth / 2; }
};

inline constexpr MarkerDesign markerDesign{};

// The printed ring's grey is the byte nearest to its shade of the paper.
static_assert(markerDesign.ringGrey ==
              static_cast<int>(markerDesign.paperGrey * markerDesign.ringShade + 0.5));

}  // namespace ostrel
