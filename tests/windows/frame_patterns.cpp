/*
 * Draws grey test frames pixel by pixel, either a sharp step between two levels or a ramp that
 * wraps around, turned by an angle in degrees.
 */
#include "frame_patterns.h"

#include <cmath>

namespace ostrel::windows {

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

}  // namespace

render::Frame stepFrame(int width, int height, double degrees, std::uint8_t left,
                        std::uint8_t right) {
  render::Frame frame(width, height);
  const double nx = std::cos(degrees * degree), ny = std::sin(degrees * degree);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Signed distance from a line through the centre. At 0 degrees and width 4, x 1 gives -1 and
      // `left`, while x 2 gives 0 and `right`.
      const double side = (x - width / 2.0) * nx + (y - height / 2.0) * ny;
      frame.set(x, y, render::grey(side < 0 ? left : right));
    }
  }
  return frame;
}

render::Frame rampFrame(int width, int height, double degrees, double slope, std::uint8_t base) {
  render::Frame frame(width, height);
  const double nx = std::cos(degrees * degree), ny = std::sin(degrees * degree);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Base 250, distance 5 and slope 2 make 260, which wraps to 4.
      const int level = base + static_cast<int>(std::fabs(x * nx + y * ny) * slope);
      frame.set(x, y, render::grey(static_cast<std::uint8_t>(level % 256)));
    }
  }
  return frame;
}

}  // namespace ostrel::windows
