/*
 * Builds edge maps in memory by drawing outlines, by setting pixels from a rule or a seeded
 * generator, or by passing a synthetic grey frame through the reference filters. The outline
 * makers go through drawLine or drawCircle, which clip at the border, so shapes may hang over it.
 * The random makers take a seed and keep their own generator, so no state is shared between maps.
 * generatedMaps runs the makers over a table of sizes and labels the results.
 */
#include "support/edge_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "reference/filter_stages.h"

namespace ostrel::test {

namespace {

void setIfInside(Image &map, int x, int y) {
  if (x >= 0 && y >= 0 && x < map.width && y < map.height) map.set(x, y, 255);
}

// Fills the convex quadrilateral with corners in either turning sense.
void fillQuad(Image &frame, const std::vector<std::pair<double, double>> &c, std::uint8_t v) {
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      int positive = 0, negative = 0;
      for (std::size_t i = 0; i < c.size(); ++i) {
        const auto &a = c[i];
        const auto &b = c[(i + 1) % c.size()];
        const double cross =
            (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
        positive += cross > 0;
        negative += cross < 0;
      }
      // Inside the quadrilateral the nonzero cross products share one sign, whichever way the
      // corners turn. A zero counts for neither side, so pixels exactly on an edge are filled too.
      if (positive == 0 || negative == 0) frame.set(x, y, v);
    }
  }
}

// r runs from the centre to a corner, not to a side. The added eighth of a turn makes turn 0
// upright: r = 10 puts the corners about 7.07 from the centre in x and in y.
std::vector<std::pair<double, double>> square(double cx, double cy, double r, double turn) {
  std::vector<std::pair<double, double>> corners;
  for (int k = 0; k < 4; ++k) {
    const double a = turn + k * 1.5708 + 0.7854;
    corners.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return corners;
}

}  // namespace

// Integer error stepping (Bresenham) in which dy is kept negative, so one err serves all
// directions. Both ends are drawn, and each step moves to one of the eight neighbours, leaving no
// gaps. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
void drawLine(Image &map, int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    setIfInside(map, x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void drawPolygon(Image &map, const std::vector<std::pair<int, int>> &corners) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const auto &a = corners[i];
    const auto &b = corners[(i + 1) % corners.size()];
    drawLine(map, a.first, a.second, b.first, b.second);
  }
}

void drawCircle(Image &map, double cx, double cy, double radius) {
  // The casts truncate towards zero, so the extra pixel on each side keeps the whole half-pixel
  // band around the radius inside the scanned box.
  const int x0 = static_cast<int>(cx - radius) - 1;
  const int x1 = static_cast<int>(cx + radius) + 1;
  const int y0 = static_cast<int>(cy - radius) - 1;
  const int y1 = static_cast<int>(cy + radius) + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (std::fabs(std::hypot(x - cx, y - cy) - radius) < 0.5) setIfInside(map, x, y);
}

Image noiseMap(int width, int height, double density, std::uint32_t seed) {
  Image map(width, height);
  std::mt19937 rng(seed);
  std::bernoulli_distribution on(density);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (on(rng)) map.set(x, y, 255);
  return map;
}

Image quadMap(int width, int height, int count, std::uint32_t seed) {
  Image map(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < count; ++i) {
    const double cx = unit(rng) * width;
    const double cy = unit(rng) * height;
    const double r = 6 + unit(rng) * std::min(width, height) * 0.4;
    // Every third outline, starting with the first, gets no turn; the others turn by up to a
    // quarter, after which a square repeats itself.
    const double turn = i % 3 == 0 ? 0.0 : unit(rng) * 1.5708;
    std::vector<std::pair<int, int>> corners;
    for (int k = 0; k < 4; ++k) {
      const double a = turn + k * 1.5708 + 0.7854;
      // Each corner is scaled on its own, by 0.8 to 1.1, so the sides are generally neither equal
      // nor parallel.
      const double s = 0.8 + 0.3 * unit(rng);
      corners.emplace_back(static_cast<int>(cx + r * s * std::cos(a)),
                           static_cast<int>(cy + r * s * std::sin(a)));
    }
    drawPolygon(map, corners);
  }
  return map;
}

Image blobMap(int width, int height, int count, std::uint32_t seed) {
  Image map(width, height);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < count; ++i)
    drawCircle(map, unit(rng) * width, unit(rng) * height,
               1 + unit(rng) * std::min(width, height) * 0.3);
  return map;
}

Image nestedRingMap(int width, int height, int gap) {
  Image map(width, height);
  // The bounds keep the right and bottom sides from crossing the left and top ones. On 5x5, d = 2
  // still passes and the ring shrinks to the single pixel (2,2). gap must be positive, or the loop
  // would not end.
  for (int d = 2; 2 * d < width && 2 * d < height; d += gap)
    drawPolygon(map,
                {{d, d}, {width - 1 - d, d}, {width - 1 - d, height - 1 - d}, {d, height - 1 - d}});
  return map;
}

Image spiralMap(int width, int height, int gap) {
  Image map(width, height);
  // These bounds shrink by gap on each lap. Where they are no more than gap apart at the start, as
  // on 5x5, the map stays blank.
  int x0 = 2, y0 = 2, x1 = width - 3, y1 = height - 3;
  int x = x0, y = y0;
  // Right along the top, down, left, up, each leg `gap` shorter than the
  // one parallel to it before.
  while (x1 - x0 > gap && y1 - y0 > gap) {
    drawLine(map, x, y, x1, y0);
    drawLine(map, x1, y0, x1, y1);
    drawLine(map, x1, y1, x0, y1);
    // Moving y0 before the left leg is drawn stops that leg gap pixels below the top one, so the
    // lap stays open instead of closing into a ring.
    y0 += gap;
    drawLine(map, x0, y1, x0, y0);
    x = x0;
    y = y0;
    x0 += gap;
    x1 -= gap;
    y1 -= gap;
    // Links this lap to the next one's corner; if another lap follows, its top leg starts at (x,
    // y) and covers the link again.
    drawLine(map, x, y, x0, y0);
  }
  return map;
}

Image staircaseMap(int width, int height) {
  Image map(width, height);
  int x = 2, y = 2;
  while (x < width - 2 && y < height - 2) {
    map.set(x, y, 255);
    // Each step changes the parity of x + y, so moves right and down alternate: (2,2), (3,2),
    // (3,3), (4,3).
    if ((x + y) % 2 == 0)
      ++x;
    else
      ++y;
  }
  return map;
}

Image checkerboardMap(int width, int height) {
  Image map(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + y) % 2 == 0) map.set(x, y, 255);
  return map;
}

Image cameraEdgeMap(int width, int height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Image frame(width, height, 225);
  const double side = std::min(width, height);
  for (int i = 0; i < 4; ++i)
    fillQuad(frame,
             square(unit(rng) * width, unit(rng) * height, 4 + unit(rng) * side * 0.2,
                    unit(rng) * 1.5708),
             static_cast<std::uint8_t>(40 + rng() % 150));
  // The ring is drawn after the random squares so that none of them covers it. Both of its squares
  // share one turn, and the inner one restores the background level.
  const double turn = unit(rng) * 1.5708;
  fillQuad(frame, square(width / 2.0, height / 2.0, side * 0.3, turn), 128);
  fillQuad(frame, square(width / 2.0, height / 2.0, side * 0.15, turn), 225);
  std::normal_distribution<double> noise(0.0, 4.0);
  for (std::uint8_t &b : frame.bytes)
    b = static_cast<std::uint8_t>(std::clamp(b + noise(rng), 0.0, 255.0));
  Image gray(width, height), smooth(width, height), edges(width, height), scratch(width, height);
  Image unused(width, height);
  reference::runFilters(frame.data(),
                        {gray.data(), smooth.data(), edges.data(), scratch.data(), unused.data()},
                        width, height);
  // Only the edge buffer is handed back; the other filter buffers last just for this call.
  return edges;
}

std::vector<NamedMap> generatedMaps() {
  std::vector<NamedMap> maps;
  const int sizes[][2] = {{5, 5}, {7, 9}, {31, 17}, {64, 48}, {97, 61}, {160, 121}};
  // Each random map takes the next seed, so a random case inserted in the middle changes every
  // random map after it.
  std::uint32_t seed = 1;
  for (const auto &size : sizes) {
    const int w = size[0], h = size[1];
    const std::string tag = std::to_string(w) + "x" + std::to_string(h);
    for (double density : {0.05, 0.2, 0.5, 0.8})
      maps.push_back(
          {"noise" + std::to_string(density) + "_" + tag, noiseMap(w, h, density, seed++)});
    for (int count : {1, 3, 8})
      maps.push_back({"quads" + std::to_string(count) + "_" + tag, quadMap(w, h, count, seed++)});
    maps.push_back({"blobs_" + tag, blobMap(w, h, 6, seed++)});
    for (int gap : {2, 3, 5})
      maps.push_back({"rings" + std::to_string(gap) + "_" + tag, nestedRingMap(w, h, gap)});
    for (int gap : {3, 4, 7})
      maps.push_back({"spiral" + std::to_string(gap) + "_" + tag, spiralMap(w, h, gap)});
    maps.push_back({"staircase_" + tag, staircaseMap(w, h)});
    maps.push_back({"checkerboard_" + tag, checkerboardMap(w, h)});
    for (int k = 0; k < 3; ++k) maps.push_back({"camera_" + tag, cameraEdgeMap(w, h, seed++)});
  }
  return maps;
}

}  // namespace ostrel::test
