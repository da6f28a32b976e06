#pragma once

#include "api/records.h"

namespace ostrel {

// Edge thresholds on the gradient magnitude, and the grey level that lets a
// weak edge pixel survive when a neighbour is brighter.
constexpr int strongEdgeMagnitude = 120;
constexpr int weakEdgeMagnitude = 40;
constexpr int brightNeighbourGray = 120;
// Radians to degrees with pi taken as 3.1416.
constexpr double edgeDegreesPerRadian = 57.29564553093965;

// Writes |gx| + |gy| (at most 255) of every pixel one pixel inside the frame
// into scratch; the one-pixel frame is not written.
void sobelMagnitude(ConstImageBuffer smooth, ImageBuffer scratch, int width, int height);

// Writes the thinned, thresholded edge map (0 or 255) of every pixel into
// edges, using scratch for the gradient magnitudes.
void detectEdges(ConstImageBuffer smooth, ImageBuffer edges, ImageBuffer scratch, int width,
                 int height);

}  // namespace ostrel
