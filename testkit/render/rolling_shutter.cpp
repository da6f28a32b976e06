// The rows of a rolling shutter, each read at its own moment.
#include "rolling_shutter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optics.h"

namespace ostrel::render {

Wobble randomWobble(double amplitude, int frameHeight, Random &random) {
  // A quarter turn is enough because the random phases supply the signs. The order of the draws
  // matters: changing it gives a different wobble for the same seed.
  const double direction = random.uniform(0.0, std::numbers::pi / 2);
  Wobble w;
  w.amplitudeX = amplitude * std::cos(direction);
  w.amplitudeY = amplitude * std::sin(direction);
  w.period = random.uniform(0.4, 1.5) * frameHeight;
  w.phaseX = random.uniform(0.0, 2 * std::numbers::pi);
  w.phaseY = random.uniform(0.0, 2 * std::numbers::pi);
  return w;
}

PointF wobbleOffset(const Wobble &w, double row) {
  // The period must not be zero.
  const double angle = 2 * std::numbers::pi * row / w.period;
  return {w.amplitudeX * std::sin(angle + w.phaseX), w.amplitudeY * std::sin(angle + w.phaseY)};
}

PointF wobbleToStill(const Wobble &w, PointF sensor) {
  // The offset depends on the sensor row, which is known here, so no iteration is needed, unlike
  // in wobbleToSensor.
  const PointF o = wobbleOffset(w, sensor.y);
  return {sensor.x - o.x, sensor.y - o.y};
}

PointF wobbleToSensor(const Wobble &w, PointF still) {
  double y = still.y;
  // Only y has to be iterated, since x follows from the settled row. With amplitudeY 3 and period
  // 192 the error shrinks about tenfold a pass, so a dozen or so passes suffice; the cap ends the
  // loop if it never settles.
  for (int i = 0; i < 100; ++i) {
    const double next = still.y + wobbleOffset(w, y).y;
    const bool settled = std::abs(next - y) < 1e-12;
    y = next;
    if (settled) break;
  }
  return {still.x + wobbleOffset(w, y).x, y};
}

void applyWobble(Image &image, const Wobble &w) {
  if (w.amplitudeX == 0.0 && w.amplitudeY == 0.0) return;
  const int width = image.width, height = image.height;
  Image out(width, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    // The whole row is the still frame shifted by one offset: bilinear
    // between two source rows and two source columns.
    const PointF o = wobbleOffset(w, y);
    const double sy = y - o.y, sx = -o.x;
    // Floor, not truncation, keeps the fractions in [0, 1) for negative positions. For o.x = 0.3,
    // sx is -0.3, x0 is -1 and fx is 0.7: each pixel takes 0.3 of its left neighbour and 0.7 of
    // itself.
    const double y0 = std::floor(sy), x0 = std::floor(sx);
    const float fy = static_cast<float>(sy - y0), fx = static_cast<float>(sx - x0);
    const int dx = static_cast<int>(x0);
    float *row = &out.values[static_cast<std::size_t>(y) * stride];
    for (int j = 0; j < 2; ++j) {
      // Rows beyond the frame repeat the edge row, as addShiftedRow does for columns, so the four
      // weights still sum to 1 at the borders.
      const int source = std::clamp(static_cast<int>(y0) + j, 0, height - 1);
      const float *from = &image.values[static_cast<std::size_t>(source) * stride];
      const float wy = j ? fy : 1.0f - fy;
      addShiftedRow(row, from, width, dx, wy * (1.0f - fx));
      addShiftedRow(row, from, width, dx + 1, wy * fx);
    }
  }
  image.values.swap(out.values);
}

}  // namespace ostrel::render
