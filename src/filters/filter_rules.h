// The rules of the filter stages that the fast row kernels and the
// straightforward stages in reference/ both follow, each written once: the
// grey conversion, the smoothing kernel, the edge thresholds and the pairs of
// neighbours that non-maximum suppression compares.
#pragma once

#include <cstdint>

namespace ostrel {

// Weights of the grey conversion, applied in the order blue, red, green.
constexpr double grayWeightRed = 0.3;
constexpr double grayWeightGreen = 0.59;
constexpr double grayWeightBlue = 0.11;

// Grey value of one RGB pixel, truncated toward zero.
constexpr std::uint8_t grayOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  double t = grayWeightBlue * blue;
  t = t + grayWeightRed * red;
  t = t + grayWeightGreen * green;
  return static_cast<std::uint8_t>(t);
}

// The 5 x 5 integer Gaussian kernel, rows dy = -2..2, columns dx = -2..2.
constexpr int gaussianKernel[5][5] = {
    {1, 4, 7, 4, 1}, {4, 16, 26, 16, 4}, {7, 26, 41, 26, 7}, {4, 16, 26, 16, 4}, {1, 4, 7, 4, 1},
};
constexpr int gaussianKernelSum = 273;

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

}  // namespace ostrel
