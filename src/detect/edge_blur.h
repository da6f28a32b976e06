// How far the camera spreads an edge: the ring's refined outer sides are
// crossed by grey profiles (bilinear samples, as every other reading of the
// check), the profiles are averaged along all four sides, and the spread is
// the distance between the averaged profile's quarter and three-quarter
// levels, given as the deviation of a Gaussian with that distance. The
// sampling's own spread is part of it, as it is of every reading the cells
// get.
#pragma once

#include "core/geometry.h"
#include "detect/grey_plane.h"

namespace ostrel {

// The deviation in pixels, or a negative value when the sides show no edge
// (profiles out of the frame, too little contrast).
double measureEdgeBlur(const GreyImage &grey, const Quad &outer);

}  // namespace ostrel
