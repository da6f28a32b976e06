// Frames that make the detector work hard: dense edges, long chains, deep
// nesting, many small outlines. Shared by the small-stack test, the
// allocation-failure test, the soak and the worst-case benchmark. Every
// generator is deterministic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/image_fixture.h"

namespace ostrel::stress {

using test::Image;

// splitmix64: the same numbers on every platform and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

// Independent random bytes in every channel of every pixel.
inline Image colourNoise(int w, int h, std::uint64_t seed = 1) {
  Image img(w, h);
  Random rng(seed);
  for (auto &b : img.bytes) b = static_cast<std::uint8_t>(rng.next());
  return img;
}

// Black and white pixels at random: an edge almost everywhere.
inline Image saltAndPepper(int w, int h, std::uint64_t seed = 2) {
  Image img(w, h);
  Random rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, (rng.next() & 1) ? 255 : 0);
  return img;
}

// Squares of `cell` pixels in alternating black and white.
inline Image checkerboard(int w, int h, int cell) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, ((x / cell + y / cell) & 1) ? 255 : 0);
  return img;
}

// Concentric square rings `band` pixels wide, alternating dark and light,
// around the frame's centre.
inline Image nestedRings(int w, int h, int band) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = std::max(std::abs(x - w / 2), std::abs(y - h / 2));
      img.set(x, y, ((d / band) & 1) ? 230 : 20);
    }
  return img;
}

// Concentric circles `band` pixels wide.
inline Image concentricCircles(int w, int h, int band) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, y - h / 2.0);
      img.set(x, y, ((static_cast<int>(d) / band) & 1) ? 230 : 20);
    }
  return img;
}

// A square spiral: a dark path `band` pixels wide winding inwards on white,
// one long outline that never closes on itself.
inline Image squareSpiral(int w, int h, int band) {
  Image img(w, h, 255);
  int x0 = band, y0 = band, x1 = w - 1 - band, y1 = h - 1 - band;
  while (x0 + band <= x1 && y0 + band <= y1) {
    img.fillRect(x0, y0, x1, y0 + band - 1, 0);  // top, left to right
    img.fillRect(x1 - band + 1, y0, x1, y1, 0);  // right, downwards
    img.fillRect(x0, y1 - band + 1, x1, y1, 0);  // bottom, right to left
    y0 += 2 * band;
    img.fillRect(x0, y0, x0 + band - 1, y1, 0);  // left, upwards to the next turn
    x0 += 2 * band;
    x1 -= 2 * band;
    y1 -= 2 * band;
  }
  return img;
}

// Diagonal staircases: steps `step` pixels wide and high, repeated every
// `period` pixels along x; many long chains of short straight runs.
inline Image staircases(int w, int h, int step, int period) {
  Image img(w, h, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int stairX = ((x / step) - (y / step)) * step;
      const int phase = ((stairX % period) + period) % period;
      if (phase < period / 2) img.set(x, y, 0);
    }
  return img;
}

// A grid of dark squares `side` pixels wide with `gap` pixels between them.
inline Image squareGrid(int w, int h, int side, int gap) {
  Image img(w, h, 235);
  for (int y = gap; y + side <= h; y += side + gap)
    for (int x = gap; x + side <= w; x += side + gap)
      img.fillRect(x, y, x + side - 1, y + side - 1, 25);
  return img;
}

// A grid of square rings: each one an outer and an inner outline, the way a
// marker looks, `side` pixels wide.
inline Image ringGrid(int w, int h, int side, int gap) {
  Image img(w, h, 235);
  const int band = std::max(1, side / 4);
  for (int y = gap; y + side <= h; y += side + gap)
    for (int x = gap; x + side <= w; x += side + gap) {
      img.fillRect(x, y, x + side - 1, y + side - 1, 25);
      img.fillRect(x + band, y + band, x + side - 1 - band, y + side - 1 - band, 235);
    }
  return img;
}

// Random filled ellipses of random greys.
inline Image randomBlobs(int w, int h, int count, std::uint64_t seed = 3) {
  Image img(w, h, 128);
  Random rng(seed);
  for (int i = 0; i < count; ++i) {
    const int cx = rng.below(w), cy = rng.below(h);
    const int rx = 2 + rng.below(std::max(1, w / 10)), ry = 2 + rng.below(std::max(1, h / 10));
    const auto v = static_cast<std::uint8_t>(rng.next());
    for (int y = std::max(0, cy - ry); y <= std::min(h - 1, cy + ry); ++y)
      for (int x = std::max(0, cx - rx); x <= std::min(w - 1, cx + rx); ++x) {
        const double u = double(x - cx) / rx, t = double(y - cy) / ry;
        if (u * u + t * t <= 1.0) img.set(x, y, v);
      }
  }
  return img;
}

// Thin dark lines at random: end points anywhere, many crossings.
inline Image randomLines(int w, int h, int count, std::uint64_t seed = 4) {
  Image img(w, h, 240);
  Random rng(seed);
  for (int i = 0; i < count; ++i) {
    int x0 = rng.below(w), y0 = rng.below(h);
    const int x1 = rng.below(w), y1 = rng.below(h);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      img.set(x0, y0, 10);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  return img;
}

// A mesh of thin dark lines every `pitch` pixels both ways: every cell closes
// a loop, and the loops of one search share long paths.
inline Image lineGrid(int w, int h, int pitch, int thickness = 1) {
  Image img(w, h, 240);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x % pitch < thickness || y % pitch < thickness) img.set(x, y, 15);
  return img;
}

// Rows of bricks: horizontal lines every `course` pixels, vertical joints
// every `brick` pixels shifted by half a brick on every other row.
inline Image brickWall(int w, int h, int brick, int course) {
  Image img(w, h, 235);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int shift = ((y / course) & 1) ? brick / 2 : 0;
      if (y % course == 0 || (x + shift) % brick == 0) img.set(x, y, 20);
    }
  return img;
}

// Vertical stripes `band` pixels wide.
inline Image stripes(int w, int h, int band) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, ((x / band) & 1) ? 235 : 20);
  return img;
}

// Stripes `band` pixels wide running at 45 degrees: every edge oblique.
inline Image diagonalStripes(int w, int h, int band) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, (((x + y) / band) & 1) ? 235 : 20);
  return img;
}

// A comb: one long horizontal spine with a tooth every `pitch` pixels, the
// teeth alternately up and down; many branches off one chain.
inline Image comb(int w, int h, int pitch) {
  Image img(w, h, 240);
  const int mid = h / 2;
  img.fillRect(2, mid, w - 3, mid, 10);
  for (int x = 4; x < w - 4; x += pitch) {
    const bool up = (x / pitch) & 1;
    for (int y = up ? 4 : mid; y <= (up ? mid : h - 5); ++y) img.set(x, y, 10);
  }
  return img;
}

// One stress frame family member: a name for reports and a maker.
struct StressCase {
  std::string name;
  std::function<Image(int, int)> make;
};

// The families that the stack test and the worst-case benchmark run. The
// parameters are among the slowest found for each family at 640 x 480; the
// slowest of all are those whose closed edge map is almost entirely set.
inline std::vector<StressCase> stressCases() {
  return {
      {"colour_noise", [](int w, int h) { return colourNoise(w, h); }},
      {"salt_and_pepper", [](int w, int h) { return saltAndPepper(w, h); }},
      {"checkerboard_1", [](int w, int h) { return checkerboard(w, h, 1); }},
      {"checkerboard_2", [](int w, int h) { return checkerboard(w, h, 2); }},
      {"checkerboard_5", [](int w, int h) { return checkerboard(w, h, 5); }},
      {"nested_rings_3", [](int w, int h) { return nestedRings(w, h, 3); }},
      {"nested_rings_6", [](int w, int h) { return nestedRings(w, h, 6); }},
      {"concentric_circles_4", [](int w, int h) { return concentricCircles(w, h, 4); }},
      {"square_spiral_3", [](int w, int h) { return squareSpiral(w, h, 3); }},
      {"staircases_2", [](int w, int h) { return staircases(w, h, 2, 16); }},
      {"staircases_4", [](int w, int h) { return staircases(w, h, 4, 32); }},
      {"square_grid_8", [](int w, int h) { return squareGrid(w, h, 8, 4); }},
      {"ring_grid_32", [](int w, int h) { return ringGrid(w, h, 32, 6); }},
      {"random_blobs", [](int w, int h) { return randomBlobs(w, h, 400); }},
      {"random_lines", [](int w, int h) { return randomLines(w, h, 300); }},
      {"stripes_3", [](int w, int h) { return stripes(w, h, 3); }},
      {"diagonal_stripes_5", [](int w, int h) { return diagonalStripes(w, h, 5); }},
      {"comb_4", [](int w, int h) { return comb(w, h, 4); }},
      {"line_grid_8", [](int w, int h) { return lineGrid(w, h, 8); }},
      {"line_grid_16", [](int w, int h) { return lineGrid(w, h, 16); }},
      {"brick_wall_24x8", [](int w, int h) { return brickWall(w, h, 24, 8); }},
  };
}

}  // namespace ostrel::stress
