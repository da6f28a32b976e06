// Grey frames drawn pixel by pixel for the detection's tests: sharp shapes
// whose pixels, runs and outlines can be counted by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "core/image_view.h"
#include "detect/tile_threshold.h"

namespace ostrel::test {

struct GreyCanvas {
  int width, height;
  std::vector<std::uint8_t> pixels;

  GreyCanvas(int w, int h, std::uint8_t paper)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, paper) {}

  void set(int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[static_cast<std::size_t>(y) * width + x] = v;
  }
  // Pixels x0..x1 - 1, y0..y1 - 1.
  void fill(int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, v);
  }
  // Every pixel whose centre lies within r of (cx, cy).
  void disc(double cx, double cy, double r, std::uint8_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, v);
  }
  // A square ring of `side` pixels from (x0, y0), `ring` pixels wide.
  void ring(int x0, int y0, int side, int ring, std::uint8_t shade, std::uint8_t inside) {
    fill(x0, y0, x0 + side, y0 + side, shade);
    fill(x0 + ring, y0 + ring, x0 + side - ring, y0 + side - ring, inside);
  }

  ImageView view() const { return {pixels.data(), width, height, width, PixelFormat::gray8}; }
  GreyImage grey() const { return {width, height, pixels}; }
};

}  // namespace ostrel::test
