// Small frames and measurements shared by the effect tests.
#pragma once

#include <cmath>

#include "image_plane.h"

namespace ostrel::render::testing {

// A frame of one level everywhere.
inline Image flat(int w, int h, float level) { return Image(w, h, level); }

// One bright pixel of total 1 at (x, y) on black.
inline Image point(int w, int h, int x, int y) {
  Image image(w, h);
  for (int c = 0; c < 3; ++c) image.values[image.index(x, y) + c] = 1.0f;
  return image;
}

// Mean and deviation of channel `c` over the rectangle [x0, x1) x [y0, y1).
struct Stats {
  double mean = 0.0, sigma = 0.0;
};
inline Stats stats(const Image &image, int x0, int y0, int x1, int y1) {
  double sum = 0.0, sum2 = 0.0;
  long n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double v = image.at(x, y, c);
        sum += v, sum2 += v * v, ++n;
      }
    }
  }
  const double mean = sum / n;
  return {mean, std::sqrt(std::max(0.0, sum2 / n - mean * mean))};
}

// Moments of channel 0 of a point's spread: mass, centroid, covariance.
struct Spread {
  double mass = 0.0, x = 0.0, y = 0.0, xx = 0.0, xy = 0.0, yy = 0.0;
};
inline Spread spread(const Image &image) {
  Spread s;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double v = image.at(x, y, 0);
      s.mass += v, s.x += v * x, s.y += v * y;
    }
  }
  s.x /= s.mass, s.y /= s.mass;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double v = image.at(x, y, 0) / s.mass, dx = x - s.x, dy = y - s.y;
      s.xx += v * dx * dx, s.xy += v * dx * dy, s.yy += v * dy * dy;
    }
  }
  return s;
}

}  // namespace ostrel::render::testing
