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
  // Levels from 1 to 256 by a table of sixteenth steps, linear in between
  // (within 0.004 of a level for gamma down to 0.4); below 1, where the
  // curve can be steep, and above 256 by the formula.
  constexpr int perLevel = 16, entries = 256 * perLevel + 1;
  std::vector<float> table(entries);
  for (int i = 0; i < entries; ++i) {
    table[i] = static_cast<float>(255.0 * std::pow(double(i) / perLevel / 255.0, gamma));
  }
  for (float &v : image.values) {
    if (v >= 1.0f && v < 256.0f) {
      const float t = v * perLevel;
      const int i = static_cast<int>(t);
      v = table[i] + (t - static_cast<float>(i)) * (table[i + 1] - table[i]);
    } else {
      v = static_cast<float>(255.0 *
                             std::pow(std::max(0.0, static_cast<double>(v)) / 255.0, gamma));
    }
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
  const int w = image.width, h = image.height;
  if (tone.strength == 0.0 || w <= 0 || h <= 0) return;
  // The neighbourhood's brightness varies slowly: it is found on blocks of
  // f x f pixels (f an eighth of the radius), which widens the Gaussian by
  // a negligible f^2 / 12, and the gain is interpolated between the
  // blocks' centres.
  const int f = std::max(1, static_cast<int>(tone.radius / 8));
  const int cw = (w + f - 1) / f, ch = (h + f - 1) / f;
  std::vector<double> sums(static_cast<std::size_t>(cw) * ch, 0.0);
  std::vector<int> counts(sums.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float *p = &image.values[image.index(x, y)];
      const std::size_t cell = static_cast<std::size_t>(y / f) * cw + x / f;
      sums[cell] += (p[0] + p[1] + p[2]) / 3.0;
      ++counts[cell];
    }
  }
  std::vector<float> gain(sums.size());
  for (std::size_t i = 0; i < gain.size(); ++i) gain[i] = static_cast<float>(sums[i] / counts[i]);
  smoothLarge(gain, cw, ch, tone.radius / f);
  const double lo = 1.0 / tone.maxGain, hi = tone.maxGain;
  for (float &g : gain) {
    const double b = std::max(static_cast<double>(g), 1e-3);
    g = static_cast<float>(std::clamp(std::pow(tone.key / b, tone.strength), lo, hi));
  }
  // Bilinear between block centres, which sit at f * i + (f - 1) / 2.
  auto place = [f](int x, int cells, int &i, float &s) {
    const double t = std::clamp((x - (f - 1) / 2.0) / f, 0.0, cells - 1.0);
    i = std::min(static_cast<int>(t), std::max(cells - 2, 0));
    s = static_cast<float>(t - i);
  };
  std::vector<int> columns(static_cast<std::size_t>(w));
  std::vector<float> shares(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) place(x, cw, columns[x], shares[x]);
  const int nextColumn = cw > 1 ? 1 : 0;
  const std::size_t nextRow = ch > 1 ? static_cast<std::size_t>(cw) : 0;
  for (int y = 0; y < h; ++y) {
    int r = 0;
    float sy = 0.0f;
    place(y, ch, r, sy);
    const float *top = &gain[static_cast<std::size_t>(r) * cw];
    const float *bottom = top + nextRow;
    float *row = &image.values[image.index(0, y)];
    for (int x = 0; x < w; ++x) {
      const int c = columns[x];
      const float sx = shares[x];
      const float a = top[c] + sx * (top[c + nextColumn] - top[c]);
      const float b = bottom[c] + sx * (bottom[c + nextColumn] - bottom[c]);
      const float g = a + sy * (b - a);
      row[3 * x] *= g, row[3 * x + 1] *= g, row[3 * x + 2] *= g;
    }
  }
}

}  // namespace ostrel::render
