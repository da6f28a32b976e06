// The rows of a rolling shutter, each read at its own moment.
#include "rolling_shutter.h"

#include <cmath>
#include <numbers>

namespace ostrel::render {

// The quarter circle of directions splits the amplitude between x and y, so the offset's length
// never exceeds it. The order of the draws matters: changing it gives another wobble for the same
// random sequence.
Wobble randomWobble(double amplitude, int frameHeight, Random &random) {
  const double direction = random.uniform(0.0, std::numbers::pi / 2);
  Wobble w;
  w.amplitudeX = amplitude * std::cos(direction);
  w.amplitudeY = amplitude * std::sin(direction);
  // A frame of 480 rows gets a period between 192 and 720 rows.
  w.period = random.uniform(0.4, 1.5) * frameHeight;
  w.phaseX = random.uniform(0.0, 2 * std::numbers::pi);
  w.phaseY = random.uniform(0.0, 2 * std::numbers::pi);
  return w;
}

PointF wobbleOffset(const Wobble &w, double row) {
  const double angle = 2 * std::numbers::pi * row / w.period;
  return {w.amplitudeX * std::sin(angle + w.phaseX), w.amplitudeY * std::sin(angle + w.phaseY)};
}

PointF wobbleToStill(const Wobble &w, PointF sensor) {
  const PointF o = wobbleOffset(w, sensor.y);
  return {sensor.x - o.x, sensor.y - o.y};
}

PointF wobbleToSensor(const Wobble &w, PointF still) {
  double y = still.y;
  // The offset depends on the sensor row being sought, so the row is found by repeated
  // substitution. This settles when 2 pi * amplitudeY / period is below 1; after 100 rounds the
  // last estimate is used.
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
  // Samples come from the untouched image, so the result needs its own buffer.
  Image out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    const PointF o = wobbleOffset(w, y);
    for (int x = 0; x < image.width; ++x) {
      const std::size_t i = out.index(x, y);
      for (int c = 0; c < 3; ++c) out.values[i + c] = sampleBilinear(image, x - o.x, y - o.y, c);
    }
  }
  image.values.swap(out.values);
}

}  // namespace ostrel::render
