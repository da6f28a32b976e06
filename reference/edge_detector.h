// The edge detection the straightforward way: the gradient by Sobel's
// kernels, its direction in degrees from the arc tangent, non-maximum
// suppression across the edge and the two thresholds of
// filters/filter_rules.h, each a full pass over 3-byte working buffers.
#pragma once

#include "core/records.h"
#include "filters/filter_rules.h"

namespace ostrel::reference {

// Direction of the gradient (gx, gy) in degrees, folded onto [0, 180), with
// up as positive; gx must not be 0.
double gradientAngle(int gx, int gy);

// The neighbour pair that non-maximum suppression compares a pixel with.
EdgePair acrossEdge(int gx, int gy);

// Writes |gx| + |gy| (at most 255) of every pixel one pixel inside the frame
// into scratch; the one-pixel frame is not written.
void sobelMagnitude(ConstImageBuffer smooth, ImageBuffer scratch, int width, int height);

// Writes the thinned, thresholded edge map (0 or 255) of every pixel into
// edges, using scratch for the gradient magnitudes.
void detectEdges(ConstImageBuffer smooth, ImageBuffer edges, ImageBuffer scratch, int width,
                 int height);

}  // namespace ostrel::reference
