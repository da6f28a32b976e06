// A side of the marker's outer square that lies wholly beyond the frame's
// border (a marker cut by the border along one side): its line cannot be
// seen, but the ring's inner outline can, and the design fixes where the
// inner square's sides lie between the outer ones. Along each visible side
// that meets the hidden one, the projective map keeps the cross ratio of
// four points: the far corner (a side away from the hidden side), the
// inner outline's far and near sides (three and one quarter of a side
// away) and the hidden corner; three are seen, the fourth follows.
#pragma once

#include "core/geometry.h"

namespace ostrel {

// Where to search the inner outline of `outer`, whose side `hidden` (from
// corner hidden to hidden + 1) stands on the frame's border for now: the
// rough outline then covers only part of the marker, so the inner sides
// parallel to the hidden one lie nearer to it in the rough outline's map
// than the design puts them. `nearReach` receives how far either way the
// inner side nearest the hidden one must be searched, in pixels.
Quad innerBeyondBorder(const Quad &outer, int hidden, double &nearReach);

// Puts the two outer corners of side `hidden` where the refined inner
// outline and the two visible sides meeting the hidden one say they are.
// False when the result contradicts a side the frame's border hides (a
// corner that would lie well inside the frame) or is degenerate.
bool placeHiddenSide(Quad &outer, const Quad &inner, int hidden, int width, int height);

}  // namespace ostrel
