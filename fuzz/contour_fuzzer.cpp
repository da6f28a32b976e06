// Drives the contour and shape stages directly: the contour search on small
// edge maps of any content (bits, or drawn segments and outlines), compared
// with the plain search, and shape measurement, corner reduction and corner
// pairing on arbitrary point lists. Checks the invariants the rest of the
// pipeline relies on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/records.h"
#include "fuzz_input.h"
#include "marker/corner_match.h"
#include "marker/orientation.h"
#include "reference/edge_map_search.h"
#include "reference/pipeline.h"
#include "reference/shape_measure.h"
#include "reference/working_buffers.h"
#include "shape/corner_reduction.h"
#include "shape/measure_shape.h"
#include "shape/quadrilateral.h"

namespace {

using namespace ostrel;
using reference::bytesPerPixel;
using reference::measureShape;
using reference::pixelOffset;

// Aborting makes the fuzzing engine count the run as a crash and keep its input. Since this never
// returns, code after a check may rely on the condition it tested.
[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// Ignores positions outside the map, because takeEdgeMap picks path corners up to two pixels
// beyond each side. All three bytes of the pixel are set, as in an edge map of three bytes a
// pixel.
void setPixel(std::vector<std::uint8_t> &map, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const std::size_t at = pixelOffset(x, y, width);
  map[at] = map[at + 1] = map[at + 2] = 255;
}

// A straight run of set pixels from (x0, y0) to (x1, y1), 8-connected.
void drawSegment(std::vector<std::uint8_t> &map, int width, int height, int x0, int y0, int x1,
                 int y1) {
  // Integer line stepping: dy is kept negative and err tells which axis is due. From (0, 0) to (3,
  // 1), err starts at 3 - 1 = 2 and the pixels set are (0, 0), (1, 0), (2, 1) and (3, 1).
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    setPixel(map, width, height, x0, y0);
    // Tested after the pixel is set, so a segment whose ends coincide still marks one pixel.
    if (x0 == x1 && y0 == y1) return;
    // Both tests below use this one value from before either step; when both pass, the step is
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

std::vector<std::uint8_t> takeEdgeMap(FuzzedDataProvider &in, int width, int height) {
  std::vector<std::uint8_t> map(static_cast<std::size_t>(width) * height * 3, 0);
  if (in.ConsumeBool()) {
    // One bit per pixel, the bytes repeated to fill the map.
    const std::vector<std::uint8_t> bits =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(1, 1024));
    // The provider hands out fewer bytes than asked for when the input runs short; with none, the
    // modulo below would divide by zero.
    if (bits.empty()) return map;
    // Pixel i takes bit i % 8 of byte i / 8, wrapping round. With two bytes, pixel 17 reads byte 2
    // % 2 = 0, bit 1; in a map 10 wide it lies at (7, 1).
    for (int i = 0; i < width * height; ++i)
      if ((bits[(i / 8) % bits.size()] >> (i % 8)) & 1)
        setPixel(map, width, height, i % width, i / width);
    return map;
  }
  // Closed polygons and open polylines of straight runs.
  const int figures = in.ConsumeIntegralInRange<int>(1, 6);
  // Once the input is used up, each range yields its low end, so further figures would only be
  // points at (-2, -2), off the map.
  for (int f = 0; f < figures && in.remaining_bytes() > 0; ++f) {
    const int corners = in.ConsumeIntegralInRange<int>(2, 8);
    const bool closed = in.ConsumeBool();
    std::vector<fuzz::Corner> path;
    for (int c = 0; c < corners; ++c)
      path.push_back({in.ConsumeIntegralInRange<int>(-2, width + 1),
                      in.ConsumeIntegralInRange<int>(-2, height + 1)});
    for (std::size_t c = 0; c + 1 < path.size(); ++c)
      drawSegment(map, width, height, path[c].x, path[c].y, path[c + 1].x, path[c + 1].y);
    if (closed) drawSegment(map, width, height, path.back().x, path.back().y, path[0].x, path[0].y);
  }
  return map;
}

// Tries each entry of the original as the starting point: b, c, a matches a, b, c at start 1. Two
// empty lists need their own answer, since the loop would not run and the result would be false.
bool isRotationOf(const PointList &rotated, const PointList &original) {
  if (rotated.size() != original.size()) return false;
  if (original.empty()) return true;
  for (std::size_t start = 0; start < original.size(); ++start) {
    bool same = true;
    for (std::size_t i = 0; i < original.size() && same; ++i)
      same = rotated[i] == original[(start + i) % original.size()];
    if (same) return true;
  }
  return false;
}

// Tests membership only: a point chosen twice passes even if the pool holds it once, and an empty
// choice passes too.
bool drawnFrom(const PointList &chosen, const PointList &pool) {
  return std::all_of(chosen.begin(), chosen.end(),
                     [&](Point p) { return std::find(pool.begin(), pool.end(), p) != pool.end(); });
}

// The order of the shapes counts as well as their content. Comparing the doubles with memcmp tells
// 0.0 from -0.0 and accepts identical NaN patterns, unlike ==.
bool sameShapes(const ShapeList &a, const ShapeList &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Shape &s = a[i], &t = b[i];
    // Bit for bit: the measurements are compared as stored.
    if (s.points != t.points || std::memcmp(&s.perimeter, &t.perimeter, sizeof s.perimeter) != 0 ||
        std::memcmp(&s.area, &t.area, sizeof s.area) != 0 || s.centerX != t.centerX ||
        s.centerY != t.centerY || s.isQuad != t.isQuad || s.name != t.name ||
        s.reversed != t.reversed)
      return false;
  }
  return true;
}

void checkAcceptedShape(const Shape &shape, int width, int height) {
  if (shape.points.size() != 4) fail("accepted shape without four corners");
  if (!shape.isQuad || shape.name != "Quadrilatero")
    fail("accepted shape not marked a quadrilateral");
  // Written as negated >= so that a NaN area or perimeter fails as well.
  if (!(shape.area >= minimumArea) || !(shape.perimeter >= minimumPerimeter))
    fail("accepted shape below the size limits");
  // Corners must keep two pixels away from each border: in a frame 10 wide, x runs from 2 to 7.
  for (Point p : shape.points)
    if (pointX(p) < 2 || pointY(p) < 2 || pointX(p) > width - 3 || pointY(p) > height - 3)
      fail("corner outside the searched area");
}

void fuzzContourSearch(FuzzedDataProvider &in) {
  const int width = in.ConsumeIntegralInRange<int>(1, 96);
  const int height = in.ConsumeIntegralInRange<int>(1, 96);
  const std::vector<std::uint8_t> edges = takeEdgeMap(in, width, height);
  // Both trace buffers start filled with the same arbitrary byte, standing for what an earlier
  // frame left behind. A search that failed to clear a pixel would leave, say, a 7 there, which
  // the mark check below rejects.
  const std::uint8_t leftover = in.ConsumeIntegral<std::uint8_t>();
  // The library's trace buffer holds one byte a pixel, the plain search's
  // three, its mark in byte 0.
  std::vector<std::uint8_t> trace(edges.size() / bytesPerPixel, leftover);
  std::vector<std::uint8_t> plainTrace(edges.size(), leftover);
  ShapeList shapes;
  reference::searchEdgeMap(edges.data(), trace.data(), shapes, width, height);
  const ShapeList plain = reference::measuredShapes(edges.data(), plainTrace, width, height);
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i] != plainTrace[i * bytesPerPixel])
      fail("trace buffer differs from the plain search's");
  if (!sameShapes(shapes, plain)) fail("shapes differ from the plain search's");
  for (std::uint8_t mark : trace)
    if (mark != 0 && mark != 2 && mark != 255) fail("trace mark other than 0, 2, 255");
  for (const Shape &shape : shapes) checkAcceptedShape(shape, width, height);

  // Pairing works on the first two shapes, so it needs at least two.
  if (shapes.size() >= 2) {
    const std::vector<std::uint8_t> rgb = fuzz::takeFrame(in, width, height);
    // Copied before the call, because pairing may rotate the first shape's corners in place.
    const PointList first = shapes[0].points;
    PointList matched;
    pairShapes(shapes, packedRgbView(rgb.data(), width, height), matched);
    if (!isRotationOf(shapes[0].points, first)) fail("pairing lost corners of the first shape");
    // The second shape may be reordered to fit the first, so only its count is checked here;
    // fuzzPairing tests the matching itself more closely.
    if (shapes[1].points.size() != 4) fail("pairing changed the second shape's corner count");
  }
}

// Points of a loop inside a box that a frame could have: both sides at most
// 65535 and the frame's bytes within 32 bits.
PointList takeLoop(FuzzedDataProvider &in) {
  const std::uint32_t boxWidth = in.ConsumeIntegralInRange<std::uint32_t>(1, 65535);
  // Dividing step by step avoids overflow. A box 65535 wide may be 2147483647 / 3 / 65535 = 10922
  // high, while a narrow one is capped at 65535.
  const std::uint32_t tallest =
      std::min<std::uint32_t>(65535, std::numeric_limits<std::int32_t>::max() / 3 / boxWidth);
  const std::uint32_t boxHeight = in.ConsumeIntegralInRange<std::uint32_t>(1, tallest);
  const int count = in.ConsumeIntegralInRange<int>(0, 64);
  PointList points;
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
    points.push_back(makePoint(in.ConsumeIntegralInRange<std::uint32_t>(0, boxWidth - 1),
                               in.ConsumeIntegralInRange<std::uint32_t>(0, boxHeight - 1)));
  return points;
}

// Runs one loop through the full measurement, the quadrilateral test and the corner reduction,
// each from a fresh copy, as measuring may replace the points.
void fuzzShapeMeasurement(FuzzedDataProvider &in) {
  Shape shape;
  shape.points = takeLoop(in);
  // No real length is negative, so -1 still being there shows that a loop of fewer than three
  // points was left unmeasured.
  shape.perimeter = -1.0;
  const PointList loop = shape.points;
  if (measureShape(shape)) {
    if (shape.points.size() != 4) fail("accepted loop without four corners");
    if (!drawnFrom(shape.points, loop)) fail("corner not taken from the loop");
    if (!shape.isQuad || !(shape.area >= minimumArea)) fail("accepted loop below the limits");
  } else if (loop.size() < 3 && (shape.perimeter != -1.0 || shape.points != loop)) {
    fail("short loop changed");
  }

  Shape direct;
  direct.points = loop;
  // The perimeter is drawn independently of the points, so the test also meets pairs that
  // measuring would not produce. It stays above zero, and loops under three points are kept from
  // the call by the size check.
  direct.perimeter = in.ConsumeFloatingPointInRange<double>(1e-6, 1e7);
  if (direct.points.size() >= 3 && isQuadrilateral(direct) && direct.points != loop)
    fail("quadrilateral test changed the points");

  PointList reduced = loop;
  const int n = in.ConsumeIntegralInRange<int>(1, 8);
  CornerScratch scratch;
  reduceCorners(reduced, n, scratch);
  // A list of at most n points must come back unchanged; a longer one must shrink to n or fewer,
  // all from the loop. With n = 4, three points stay as they are and ten become at most four.
  if (loop.size() <= static_cast<std::size_t>(n)
          ? reduced != loop
          : (reduced.size() > static_cast<std::size_t>(n) || !drawnFrom(reduced, loop)))
    fail("corner reduction outside its promise");
}

// Gives zero to six corners, so two lists often differ in length and the unequal case gets
// exercised.
PointList takeCorners(FuzzedDataProvider &in, std::uint32_t largest) {
  PointList points(in.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (Point &p : points)
    p = makePoint(in.ConsumeIntegralInRange<std::uint32_t>(0, largest),
                  in.ConsumeIntegralInRange<std::uint32_t>(0, largest));
  return points;
}

void fuzzPairing(FuzzedDataProvider &in) {
  const PointList first = takeCorners(in, 65535);
  PointList second = takeCorners(in, 65535);
  const PointList before = second;
  PointList matched;
  // Lists of unequal length must leave the second untouched; otherwise it keeps its length and
  // holds only corners it had before.
  matchCorners(first, second, matched);
  if (first.size() != before.size() ? second != before
                                    : (second.size() != first.size() || !drawnFrom(second, before)))
    fail("matching outside its promise");

  const int offset = in.ConsumeIntegralInRange<int>(-1000, 1000);
  PointList rotated = first;
  rotatePointsInPlace(rotated, offset);
  if (rotated.size() != first.size()) fail("rotation changed the length");
  const int n = static_cast<int>(first.size());
  // Entry j must land at j + offset, wrapped into the list. As % keeps the sign of a negative
  // value, n is added: with n = 4, j = 0 and offset -1, the place is 3. An empty list skips the
  // loop and its modulo by zero.
  for (int j = 0; j < n; ++j)
    if (rotated[((j + offset) % n + n) % n] != first[j]) fail("rotation misplaced an entry");

  const int width = in.ConsumeIntegralInRange<int>(1, 64);
  const int height = in.ConsumeIntegralInRange<int>(1, 64);
  const std::vector<std::uint8_t> rgb = fuzz::takeFrame(in, width, height);
  // Coordinates reach 96 while the frame is at most 64 on a side, so orientation also meets
  // corners outside the picture.
  PointList a = takeCorners(in, 96), b = takeCorners(in, 96);
  const PointList aBefore = a, bBefore = b;
  // The matched list still holds what matchCorners left in it, so the call must cope with a used
  // buffer. With equal counts the first list may only be rotated; with unequal counts neither list
  // may change.
  orientCorners(a, b, packedRgbView(rgb.data(), width, height), matched);
  if (aBefore.size() != bBefore.size() ? (a != aBefore || b != bBefore) : !isRotationOf(a, aBefore))
    fail("orientation outside its promise");
}

}  // namespace

// Each input goes to one of the three stages and keeps no state for the next. An empty input picks
// the contour search on a blank map of one pixel.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      fuzzContourSearch(in);
      break;
    case 1:
      fuzzShapeMeasurement(in);
      break;
    default:
      fuzzPairing(in);
      break;
  }
  return 0;
}
