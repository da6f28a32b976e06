#include "rolling_shutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect_fixtures.h"

namespace ostrel::render {
namespace {

// A ramp from 0 to 200 over 20 pixels, crossing 100 at 100: bilinear
// resampling shifts a linear ramp exactly, so the crossing shows the shift.
float ramp(double t) { return static_cast<float>(std::clamp(10.0 * (t - 90.0), 0.0, 200.0)); }

// Where along row y (or column x) the values cross 100.
double crossingInRow(const Image &image, int y) {
  for (int x = 0; x + 1 < image.width; ++x) {
    const double a = image.at(x, y, 0), b = image.at(x + 1, y, 0);
    if (a < 100.0 && b >= 100.0) return x + (100.0 - a) / (b - a);
  }
  return -1;
}

double crossingInColumn(const Image &image, int x) {
  for (int y = 0; y + 1 < image.height; ++y) {
    const double a = image.at(x, y, 0), b = image.at(x, y + 1, 0);
    if (a < 100.0 && b >= 100.0) return y + (100.0 - a) / (b - a);
  }
  return -1;
}

// Row y shows the still picture shifted by the wobble's offset at y: a
// vertical edge at 100 moves to 100 + offset.x(y) in every row.
TEST(RollingShutter, ShiftsEveryRowByItsOffset) {
  const Wobble w{4.0, 0.0, 150.0, 0.7, 0.0};
  Image image(200, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 200; ++x) image.values[image.index(x, y)] = ramp(x);
  }
  applyWobble(image, w);
  double largest = 0.0;
  for (int y = 0; y < 300; ++y) {
    const double offset = wobbleOffset(w, y).x;
    EXPECT_NEAR(crossingInRow(image, y), 100.0 + offset, 1e-3) << y;
    largest = std::max(largest, std::abs(offset));
  }
  EXPECT_GT(largest, 3.9);  // the rows do reach the stated amplitude
}

// A vertical wobble moves a horizontal edge to the row that sees it:
// where y - offset.y(y) = 100, the sensor position of the still edge.
TEST(RollingShutter, VerticalWobbleMovesAHorizontalEdgeToItsSensorRow) {
  const Wobble w{0.0, 4.0, 120.0, 0.0, 2.1};
  Image image(40, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 40; ++x) image.values[image.index(x, y)] = ramp(y);
  }
  applyWobble(image, w);
  const double expected = wobbleToSensor(w, {10.0, 100.0}).y;
  // Between two rows the crossing is interpolated linearly while the
  // offset bends a little: 0.01 px.
  EXPECT_NEAR(crossingInColumn(image, 10), expected, 0.01);
  EXPECT_GT(std::abs(expected - 100.0), 2.0);  // the edge did move
}

TEST(RollingShutter, SensorAndStillPositionsAreInverse) {
  Random random(21);
  for (int i = 0; i < 50; ++i) {
    const Wobble w = randomWobble(4.0, 480, random);
    const PointF still{random.uniform(0, 640), random.uniform(0, 480)};
    const PointF sensor = wobbleToSensor(w, still);
    const PointF back = wobbleToStill(w, sensor);
    EXPECT_NEAR(back.x, still.x, 1e-9);
    EXPECT_NEAR(back.y, still.y, 1e-9);
    EXPECT_LE(std::hypot(w.amplitudeX, w.amplitudeY), 4.0 + 1e-12);
  }
}

}  // namespace
}  // namespace ostrel::render
