#include "detect/outline_trace.h"

namespace ostrel {

namespace {

// Clockwise on the image (y grows downward), starting east.
constexpr int stepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int stepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// Beyond the frame's border counts as light: a region cut by the border is
// traced along it.
bool isDark(const GreyImage &grey, const TileThresholds &tiles, int x, int y) {
  if (x < 0 || y < 0 || x >= grey.width || y >= grey.height) return false;
  return grey.at(x, y) < tiles.at(x, y);
}

// From pixel (x, y), the first dark neighbour clockwise from direction
// `from`; -1 for an isolated pixel.
int nextDirection(const GreyImage &grey, const TileThresholds &tiles, int x, int y, int from) {
  for (int k = 0; k < 8; ++k) {
    const int d = (from + k) & 7;
    if (isDark(grey, tiles, x + stepX[d], y + stepY[d])) return d;
  }
  return -1;
}

// After a step in direction d, the search round the new pixel starts just
// past the last light neighbour seen round the old one.
int searchStartAfter(int d) { return (d & 1) ? (d + 6) & 7 : (d + 7) & 7; }

// East, south, west, north: clockwise on the image.
constexpr int stepX4[4] = {1, 0, -1, 0};
constexpr int stepY4[4] = {0, 1, 0, -1};

bool isLight(const GreyImage &grey, const TileThresholds &tiles, int x, int y) {
  return x >= 0 && y >= 0 && x < grey.width && y < grey.height && !isDark(grey, tiles, x, y);
}

// From (x, y) heading `d`, the first light neighbour trying left of d, then
// ahead, right and back; -1 for an isolated pixel.
int nextLightDirection(const GreyImage &grey, const TileThresholds &tiles, int x, int y, int d) {
  for (int k = 3; k < 7; ++k) {
    const int e = (d + k) & 3;
    if (isLight(grey, tiles, x + stepX4[e], y + stepY4[e])) return e;
  }
  return -1;
}

}  // namespace

bool traceLightOutline(const GreyImage &grey, const TileThresholds &tiles, int startX, int startY,
                       std::size_t maxSteps, std::vector<OutlinePixel> &outline,
                       std::int64_t &steps) {
  outline.clear();
  steps = 0;
  outline.push_back({startX, startY});
  // Dark lies above and to the left of the first pixel: heading east with
  // the dark on the left, the outline runs clockwise.
  const int first = nextLightDirection(grey, tiles, startX, startY, 0);
  if (first < 0) return true;
  int x = startX, y = startY, d = first;
  for (;;) {
    x += stepX4[d];
    y += stepY4[d];
    ++steps;
    const int next = nextLightDirection(grey, tiles, x, y, d);
    if (x == startX && y == startY && next == first) return true;
    if (outline.size() >= maxSteps) return false;
    outline.push_back({x, y});
    d = next;
  }
}

bool traceOutline(const GreyImage &grey, const TileThresholds &tiles, int startX, int startY,
                  std::size_t maxSteps, std::vector<OutlinePixel> &outline, std::int64_t &steps) {
  outline.clear();
  steps = 0;
  outline.push_back({startX, startY});
  // The first pixel's neighbours west, north-west, north and north-east are
  // light: none of them comes before it in raster order.
  const int first = nextDirection(grey, tiles, startX, startY, 5);
  if (first < 0) return true;
  int x = startX, y = startY, d = first;
  for (;;) {
    x += stepX[d];
    y += stepY[d];
    ++steps;
    const int next = nextDirection(grey, tiles, x, y, searchStartAfter(d));
    // Back at the start about to leave the way the chain first left it:
    // the outline is closed.
    if (x == startX && y == startY && next == first) return true;
    if (outline.size() >= maxSteps) return false;
    outline.push_back({x, y});
    d = next;
  }
}

}  // namespace ostrel
