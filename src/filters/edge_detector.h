// The edge stage: the gradient magnitude of the smoothed grey (|gx| + |gy|
// of the Sobel sums), thinned across the gradient's direction and kept where
// it is strong, or weak beside a bright neighbour. The thresholds and rules
// shared with the fused chain's row kernels, and the straightforward stage
// over the working buffers.
#pragma once

#include "core/angles.h"
#include "core/records.h"

namespace ostrel {

// Edge thresholds on the gradient magnitude, and the grey level that lets a
// weak edge pixel survive when a neighbour is brighter.
constexpr int strongEdgeMagnitude = 120;
constexpr int weakEdgeMagnitude = 40;
constexpr int brightNeighbourGray = 120;

// Whether any of a pixel's eight neighbours in the smoothed image is
// brighter than brightNeighbourGray, which lets a weak edge pixel survive;
// at(dx, dy) is the neighbour's smoothed value. The full-buffer stage and the
// row kernels read their neighbours differently and decide with this.
template <class At>
inline bool hasBrightNeighbour(At at) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && at(dx, dy) > brightNeighbourGray) return true;
    }
  }
  return false;
}

// The pair of neighbours that lies across an edge, by gradient direction.
enum class EdgePair : std::uint8_t {
  horizontal,  // (x-1, y), (x+1, y)
  rising,      // (x+1, y-1), (x-1, y+1)
  vertical,    // (x, y-1), (x, y+1)
  falling,     // (x-1, y-1), (x+1, y+1)
};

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

}  // namespace ostrel
