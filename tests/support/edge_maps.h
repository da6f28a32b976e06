// Generated edge maps (0 and 255) for the contour tests: the outlines a
// camera frame yields, and hostile ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/image_fixture.h"

namespace ostrel::test {

void drawLine(Image &map, int x0, int y0, int x1, int y1);
void drawPolygon(Image &map, const std::vector<std::pair<int, int>> &corners);
void drawCircle(Image &map, double cx, double cy, double radius);

// Each pixel set with probability `density`.
Image noiseMap(int width, int height, double density, std::uint32_t seed);
// Random quadrilateral outlines (upright and tilted), some overlapping.
Image quadMap(int width, int height, int count, std::uint32_t seed);
// Random circle outlines of assorted sizes.
Image blobMap(int width, int height, int count, std::uint32_t seed);
// Concentric square outlines, `gap` pixels apart.
Image nestedRingMap(int width, int height, int gap);
// One rectangular spiral whose turns lie `gap` pixels apart.
Image spiralMap(int width, int height, int gap);
// A staircase of unit steps from the top left to the bottom right.
Image staircaseMap(int width, int height);
// Pixels set where (x + y) is even.
Image checkerboardMap(int width, int height);
// The closed edge map that the filter stages make of a noisy grey frame
// holding filled quadrilaterals and a square ring, as a camera would see.
Image cameraEdgeMap(int width, int height, std::uint32_t seed);

// A named generated map, for tables of cases.
struct NamedMap {
  std::string name;
  Image map;
};
// A broad mix of the maps above at assorted sizes, odd ones included.
std::vector<NamedMap> generatedMaps();

}  // namespace ostrel::test
