// Sub-pixel sides: along each side of a rough quadrilateral, the grey profile
// across the side is sampled at sub-pixel steps (bilinear), the edge is put
// where the profile crosses halfway between its dark and its light level,
// and a straight line is fitted to those edge points; the corners are the
// intersections of neighbouring lines.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "detect/grey_plane.h"

namespace ostrel {

// Which way the grey level steps when crossing a side outward (away from the
// quadrilateral's centre).
enum class EdgeStep { darkToLight, lightToDark };

struct EdgeScratch {
  std::vector<Vec2> points;         // edge points of one side
  std::vector<Vec2> consented;      // those near the line most of them agree on
  std::vector<double> lows, highs;  // their profiles' dark and light ends
  std::vector<double> sorted;       // for medians
  std::vector<double> residuals;    // their distances from the fitted line
  std::vector<double> profile;      // one grey profile across the side
};

// How each side is searched: profiles reach `reach[k]` pixels either side of
// side k (from corner k to corner k + 1), one every 2 px of it and at most
// `mostProfiles`. Side `hidden` is not searched:
// its rough line stays. With `mayHide`, a side lying almost wholly outside
// the frame becomes the hidden one (when none is yet) instead of failing.
struct SideSearch {
  double reach[4];
  int hidden = -1;
  bool mayHide = false;
  int mostProfiles = 40;  // along one side: one every 2 px, 10 at least, this many at most
  // With `mayOcclude`, a side whose profiles give too few points on a line
  // (an occluder over most of it) becomes the hidden one instead of
  // failing, when none is yet.
  bool mayOcclude = false;
  bool hiddenOutside = false;  // the hidden side lies outside the frame (else occluded)
};

bool refineQuad(const GreyImage &grey, EdgeStep step, SideSearch &search, Quad &quad,
                EdgeScratch &scratch, std::int64_t &work);

// Moves the corners of `quad` onto the edges, searching up to `reach`
// pixels either side of each rough side. False when a side has too few edge
// points or the result is not a usable quadrilateral. `work` grows by the
// grey samples taken.
bool refineQuad(const GreyImage &grey, EdgeStep step, double reach, Quad &quad,
                EdgeScratch &scratch, std::int64_t &work);

}  // namespace ostrel
