// A grey plane at half the resolution: each pixel the rounded mean of a 2 x 2
// block of the plane above it. Large frames are searched for candidates on
// it (and very noisy ones too: the mean of four pixels has half their
// noise); the sides and the check still read the full-resolution plane.
#pragma once

#include "core/row_kernels.h"
#include "detect/grey_plane.h"

namespace ostrel {

// half = the 2 x 2 means of `full`, (a + b + c + d + 2) / 4 rounded down:
// width / 2 x height / 2 (an odd last column or row is left out). `full`
// must be at least 2 x 2. The rows run in SSE2 with every vector set.
void halvePlane(const GreyImage &full, GreyImage &half, RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
