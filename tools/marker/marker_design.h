// The printable marker, in units of its outer side: a grey square ring, white
// inside, a dark dot off one outer corner, on white paper with a quiet zone
// all round. ostrel-marker prints it and the sample and measurement tools
// render it, so all of them share these numbers.
//
// Why these values (measured on rendered frames, figures in the README):
// - the ring is mid-grey, not black: grey-on-white edges come out of the edge
//   stage one pixel thin and close into outlines, while black-on-white edges
//   at oblique angles come out thick and often do not close;
// - the ring is a quarter of the side wide, so that the inner outline is half
//   the side and the marker works from about 50 px in the frame;
// - the dot sits where the detector samples the orientation: on the line
//   from the inner corner through the outer corner, half their separation
//   beyond the outer corner; it is small, so that its own outline stays
//   under the detector's 500 px² minimum and is never taken for a shape.
#pragma once

#include <cstdint>

namespace ostrel::marker {

struct MarkerDesign {
  double ringWidth = 0.25;       // ring thickness
  std::uint8_t ringGrey = 128;   // the ring's grey level (0 black, 255 white)
  std::uint8_t paperGrey = 255;  // inside the ring and the quiet zone
  double dotRadius = 0.035;      // the orientation dot's radius
  std::uint8_t dotGrey = 0;      // the dot's grey level
  double quietZone = 0.25;       // plain paper on every side of the ring

  // The dot's centre relative to the outer square's top-left corner: half
  // the corner pair's separation, (ringWidth, ringWidth), beyond it.
  double dotOffset() const { return -ringWidth / 2; }
};

inline constexpr MarkerDesign markerDesign{};

}  // namespace ostrel::marker
