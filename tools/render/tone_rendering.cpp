// The tone operators of a camera.
#include "tone_rendering.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel::render {

namespace {

// Running means of 2 * radius + 1 values along the rows, then down the
// columns (a row of sums at a time, so that memory is read in order);
// values beyond the ends repeat the end values.
void rowMeans(std::vector<float> &plane, int width, int height, int radius,
              std::vector<double> &line) {
  line.resize(static_cast<std::size_t>(width));
  const double scale = 1.0 / (2 * radius + 1);
  for (int y = 0; y < height; ++y) {
    float *row = &plane[static_cast<std::size_t>(y) * width];
    std::copy(row, row + width, line.begin());
    auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, width - 1))]; };
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) sum += at(i);
    for (int x = 0; x < width; ++x) {
      row[x] = static_cast<float>(sum * scale);
      sum += at(x + radius + 1) - at(x - radius);
    }
  }
}

void columnMeans(std::vector<float> &plane, int width, int height, int radius,
                 std::vector<float> &source, std::vector<double> &sums) {
  source = plane;
  sums.assign(static_cast<std::size_t>(width), 0.0);
  auto row = [&](int y) {
    return &source[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width];
  };
  for (int i = -radius; i <= radius; ++i) {
    const float *r = row(i);
    for (int x = 0; x < width; ++x) sums[x] += r[x];
  }
  const double scale = 1.0 / (2 * radius + 1);
  for (int y = 0; y < height; ++y) {
    float *out = &plane[static_cast<std::size_t>(y) * width];
    const float *enter = row(y + radius + 1), *leave = row(y - radius);
    for (int x = 0; x < width; ++x) {
      out[x] = static_cast<float>(sums[x] * scale);
      sums[x] += static_cast<double>(enter[x]) - static_cast<double>(leave[x]);
    }
  }
}

// Half-widths of three boxes whose sequence has variance sigma^2 as nearly
// as whole widths allow: m boxes of the smaller odd width, the rest of the
// next odd width.
std::array<int, 3> boxRadii(double sigma) {
  const int n = 3;
  const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const int upper = lower + 2;
  const double m =
      (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
  const int smaller = std::clamp(static_cast<int>(std::lround(m)), 0, n);
  std::array<int, 3> radii{};
  for (int i = 0; i < n; ++i) radii[i] = ((i < smaller ? lower : upper) - 1) / 2;
  return radii;
}

}  // namespace

void applyPowerLaw(Image &image, double gamma) {
  for (float &v : image.values) {
    const double x = std::max(0.0, static_cast<double>(v)) / 255.0;
    v = static_cast<float>(255.0 * std::pow(x, gamma));
  }
}

double sCurve(double x, double strength, double pivot) {
  x = std::clamp(x, 0.0, 1.0);
  const double c = 1.0 + std::max(strength, 0.0);
  if (x < pivot) return pivot * std::pow(x / pivot, c);
  return 1.0 - (1.0 - pivot) * std::pow((1.0 - x) / (1.0 - pivot), c);
}

void applySCurve(Image &image, double strength, double pivot) {
  // 4096 steps over [0, 1]: the curve is smooth, so interpolating between
  // them is exact to well under a thousandth of a level.
  constexpr int steps = 4096;
  std::vector<float> table(steps + 2);
  for (int i = 0; i <= steps + 1; ++i) {
    table[i] =
        static_cast<float>(255.0 * sCurve(std::min(1.0, double(i) / steps), strength, pivot));
  }
  for (float &v : image.values) {
    const float t = std::clamp(v / 255.0f, 0.0f, 1.0f) * steps;
    const int i = std::min(static_cast<int>(t), steps);
    const float f = t - static_cast<float>(i);
    v = table[i] + f * (table[i + 1] - table[i]);
  }
}

void smoothLarge(std::vector<float> &plane, int width, int height, double sigma) {
  if (sigma <= 0.0 || width <= 0 || height <= 0) return;
  std::vector<double> line;
  std::vector<float> source;
  for (int r : boxRadii(sigma)) {
    if (r == 0) continue;
    rowMeans(plane, width, height, r, line);
    columnMeans(plane, width, height, r, source, line);
  }
}

void applyLocalTone(Image &image, const LocalTone &tone) {
  if (tone.strength == 0.0 || image.width <= 0 || image.height <= 0) return;
  std::vector<float> large = brightness(image);
  smoothLarge(large, image.width, image.height, tone.radius);
  const double lo = 1.0 / tone.maxGain, hi = tone.maxGain;
  for (std::size_t i = 0; i < large.size(); ++i) {
    const double b = std::max(static_cast<double>(large[i]), 1e-3);
    const float gain =
        static_cast<float>(std::clamp(std::pow(tone.key / b, tone.strength), lo, hi));
    float *p = &image.values[i * 3];
    p[0] *= gain, p[1] *= gain, p[2] *= gain;
  }
}

}  // namespace ostrel::render
