/*
 * Makes a thin edge map in two full passes. The first stores each pixel's gradient magnitude in
 * scratch; the second compares it with the two neighbours across the edge and applies the
 * thresholds. The passes can't be merged as they stand, because the comparison also reads
 * magnitudes of pixels further on in the scan. The direction isn't stored but worked out again
 * from the smoothed image.
 */
#include "reference/edge_detector.h"

#include <cmath>
#include <cstdlib>

#include "core/angles.h"
#include "reference/working_buffers.h"

namespace ostrel::reference {

namespace {

struct Gradient {
  int gx;
  int gy;
  int magnitude;
};

Gradient gradientAt(ConstImageBuffer smooth, int x, int y, int width) {
  auto p = [&](int px, int py) { return static_cast<int>(smooth[pixelOffset(px, py, width)]); };
  const int gx = (p(x + 1, y - 1) + 2 * p(x + 1, y) + p(x + 1, y + 1)) -
                 (p(x - 1, y - 1) + 2 * p(x - 1, y) + p(x - 1, y + 1));
  // Row above minus row below, so gy is positive when the image gets brighter upwards.
  const int gy = (p(x - 1, y - 1) + 2 * p(x, y - 1) + p(x + 1, y - 1)) -
                 (p(x - 1, y + 1) + 2 * p(x, y + 1) + p(x + 1, y + 1));
  int m = std::abs(gx) + std::abs(gy);
  // Caps the value to fit a byte of scratch, so a pixel and its stored neighbours compare on the
  // same scale. A step of 100 between columns gives gx = 400, stored as 255.
  if (m > 255) m = 255;
  return {gx, gy, m};
}

struct Offset {
  int dx;
  int dy;
};

// The two neighbours of each pair, as offsets (N1, then N2).
void pairOffsets(EdgePair pair, Offset &n1, Offset &n2) {
  switch (pair) {
    case EdgePair::horizontal:
      n1 = {-1, 0}, n2 = {1, 0};
      return;
    case EdgePair::rising:
      n1 = {1, -1}, n2 = {-1, 1};
      return;
    case EdgePair::vertical:
      n1 = {0, -1}, n2 = {0, 1};
      return;
    case EdgePair::falling:
      n1 = {-1, -1}, n2 = {1, 1};
      return;
  }
}

std::uint8_t edgeValue(ConstImageBuffer smooth, ConstImageBuffer scratch, int x, int y, int width) {
  const Gradient g = gradientAt(smooth, x, y, width);
  Offset n1{}, n2{};
  pairOffsets(acrossEdge(g.gx, g.gy), n1, n2);
  const int m1 = scratch[pixelOffset(x + n1.dx, y + n1.dy, width)];
  const int m2 = scratch[pixelOffset(x + n2.dx, y + n2.dy, width)];
  // Only a strictly larger neighbour removes the pixel. Equal magnitudes, such as two capped at
  // 255, both stay.
  if (g.magnitude < m1 || g.magnitude < m2) return 0;
  if (g.magnitude >= strongEdgeMagnitude) return 255;
  if (g.magnitude < weakEdgeMagnitude) return 0;
  // Magnitudes between the thresholds depend on the smoothed image, not on edges already written,
  // so scan order doesn't affect them.
  const bool bright = hasBrightNeighbour(
      [&](int dx, int dy) { return smooth[pixelOffset(x + dx, y + dy, width)]; });
  return bright ? 255 : 0;
}

}  // namespace

double gradientAngle(int gx, int gy) {
  const double fx = gx;
  const double fy = gy;
  // Opposite signs land in the upper quarter: (-1, 1) gives about 180 - 45 = 135.
  if (gx < 0 && gy > 0) return 180 - std::atan(fy / (-fx)) * edgeDegreesPerRadian;
  if (gy < 0 && gx > 0) return 180 - std::atan((-fy) / fx) * edgeDegreesPerRadian;
  return std::atan(fy / fx) * edgeDegreesPerRadian;
}

// The angle is folded onto a half turn, so the pairs repeat every 180
// degrees; a flat gradient keeps the horizontal pair.
EdgePair acrossEdge(int gx, int gy) {
  // Handled first because gradientAngle divides by gx.
  if (gx == 0) return gy == 0 ? EdgePair::horizontal : EdgePair::vertical;
  const double a = gradientAngle(gx, gy);
  if (a < 22.5) return EdgePair::horizontal;
  if (a < 67.5) return EdgePair::rising;
  if (a < 112.5) return EdgePair::vertical;
  if (a < 157.5) return EdgePair::falling;
  // Angles near 180 share the pair of those near 0: (-10, 1) is about 174 degrees.
  return EdgePair::horizontal;
}

void sobelMagnitude(ConstImageBuffer smooth, ImageBuffer scratch, int width, int height) {
  for (int y = 1; y <= height - 2; ++y) {
    for (int x = 1; x <= width - 2; ++x) {
      const std::size_t off = pixelOffset(x, y, width);
      const auto m = static_cast<std::uint8_t>(gradientAt(smooth, x, y, width).magnitude);
      scratch[off] = m;
      scratch[off + 1] = m;
      scratch[off + 2] = m;
    }
  }
}

void detectEdges(ConstImageBuffer smooth, ImageBuffer edges, ImageBuffer scratch, int width,
                 int height) {
  sobelMagnitude(smooth, scratch, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With three pixels left out, the neighbours read by edgeValue are all ones that
      // sobelMagnitude has written.
      const bool border = x <= 2 || y <= 2 || x >= width - 3 || y >= height - 3;
      const std::uint8_t v = border ? 0 : edgeValue(smooth, scratch, x, y, width);
      const std::size_t off = pixelOffset(x, y, width);
      edges[off] = v;
      edges[off + 1] = v;
      edges[off + 2] = v;
    }
  }
}

}  // namespace ostrel::reference
