// Supersampled drawing of a scene given as a colour function of the image
// plane, shared by the marker and the plain generators.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "render.h"

namespace ostrel::render {

struct Colour {
  double r = 0.0, g = 0.0, b = 0.0;
};

inline Colour colourOf(Rgb c) { return {double(c.r), double(c.g), double(c.b)}; }

struct Ellipse {
  double cx = 0.0, cy = 0.0, rx = 1.0, ry = 1.0;
  double cosA = 1.0, sinA = 0.0;  // orientation of the rx axis
  Colour colour;

  void setAngle(double radians) { cosA = std::cos(radians), sinA = std::sin(radians); }
  bool contains(double x, double y) const {
    const double dx = x - cx, dy = y - cy, reach = std::max(rx, ry);
    if (dx > reach || dx < -reach || dy > reach || dy < -reach) return false;
    const double u = (dx * cosA + dy * sinA) / rx, v = (-dx * sinA + dy * cosA) / ry;
    return u * u + v * v <= 1.0;
  }
};

// Ellipses bucketed by the square cells their bounding boxes touch, so that a
// point is tested only against the few ellipses near it. Later ellipses
// cover earlier ones.
class EllipseLayer {
 public:
  EllipseLayer(std::vector<Ellipse> ellipses, int width, int height)
      : ellipses_(std::move(ellipses)),
        cols_(width / cell + 1),
        rows_(height / cell + 1),
        cells_(static_cast<std::size_t>(cols_) * rows_) {
    for (std::size_t i = 0; i < ellipses_.size(); ++i) {
      const Ellipse &e = ellipses_[i];
      const double reach = std::max(e.rx, e.ry);
      for (int cy = cellOf(e.cy - reach, rows_); cy <= cellOf(e.cy + reach, rows_); ++cy)
        for (int cx = cellOf(e.cx - reach, cols_); cx <= cellOf(e.cx + reach, cols_); ++cx)
          cells_[static_cast<std::size_t>(cy) * cols_ + cx].push_back(i);
    }
  }

  // The colour of the topmost ellipse at (x, y), or `below` if none covers it.
  Colour at(double x, double y, Colour below) const {
    for (std::size_t i :
         cells_[static_cast<std::size_t>(cellOf(y, rows_)) * cols_ + cellOf(x, cols_)])
      if (ellipses_[i].contains(x, y)) below = ellipses_[i].colour;
    return below;
  }

 private:
  static constexpr int cell = 16;
  static int cellOf(double v, int count) {
    return std::clamp(static_cast<int>(std::floor(v / cell)), 0, count - 1);
  }
  std::vector<Ellipse> ellipses_;
  int cols_, rows_;
  std::vector<std::vector<std::size_t>> cells_;
};

// Each pixel becomes the mean of n x n samples spread evenly over its square
// [x - 1/2, x + 1/2) x [y - 1/2, y + 1/2), rounded to bytes.
template <class Scene>
void rasterise(Frame &frame, int n, const Scene &scene) {
  n = std::max(1, n);
  const double step = 1.0 / n;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      Colour sum;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const Colour c = scene(x - 0.5 + (i + 0.5) * step, y - 0.5 + (j + 0.5) * step);
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
        }
      }
      auto byte = [&](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::round(v / (n * n)), 0.0, 255.0));
      };
      frame.set(x, y, {byte(sum.r), byte(sum.g), byte(sum.b)});
    }
  }
}

}  // namespace ostrel::render
