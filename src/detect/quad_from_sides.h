// A quadrilateral from the straight parts of an outline that is not a
// quadrilateral as a whole: a finger or a blob darker than the threshold
// merges with the ring (the outline runs out along the occluder and back), a
// lighter one cuts the ring (the outline runs in through the cut and round
// the inner outline), the frame's border cuts it (the outline runs along
// the border). Of the outline simplified with room for such bends, the
// stretches that continue one line are grouped (a side split by an
// occluder is one side), and of the longest groups the four whose lines
// make the convex quadrilateral seen along most of its sides are kept; the
// rest of the outline is taken for the occluder or the border. Corners are
// where the lines meet, inside the frame or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "detect/outline_trace.h"
#include "detect/quad_fit.h"

namespace ostrel {

// One straight stretch of an outline, between two vertices of its
// simplification, with the line through its pixels.
struct Stretch {
  int first = 0, last = 0;  // outline indices, last inclusive (wrapping)
  Vec2 a, b;                // its ends projected on its line
  Vec2 direction;           // from a to b, of unit length
  double length = 0;
  bool onBorder = false;  // mostly on the frame's border: no side of anything
  int group = -1;         // the stretches of one line share a group
};

// Stretches of one line.
struct SideGroup {
  Vec2 a, b;              // the line, through the group's extreme ends
  double length = 0;      // the stretches' lengths added up
  double lo = 0, hi = 0;  // its extent along its longest stretch, from that one's start
  int firstStretch = 0, longestStretch = 0;
  bool onBorder = false;
};

struct SidesScratch {
  std::vector<Stretch> stretches;
  std::vector<SideGroup> groups;
};

// At most this many vertices in the polygon the tolerant fit works on: an
// occluder's outline and a rounded tip add a dozen or two to the four sides.
inline constexpr std::size_t mostSideVertices = 32;

// `polygon`: the outline simplified at outlineTolerance (quad_fit.h).
// `quad` counter-clockwise on the image, as fitQuad gives it. One side may
// stand on the frame's border for a side the border hides entirely:
// `hiddenSide` receives its index (side k from corner k to k + 1), or -1.
// `work` grows by the steps taken.
bool fitQuadFromSides(const std::vector<OutlinePixel> &outline, const QuadFitScratch &polygon,
                      int width, int height, SidesScratch &scratch, Quad &quad, int &hiddenSide,
                      std::int64_t &work);

}  // namespace ostrel
