#include "shape/measure_shape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "shape/corner_reduction.h"
#include "shape/quadrilateral.h"

namespace ostrel {

namespace {

constexpr std::size_t cornersPerShape = 4;

// Length of one polygon edge. The squared length is summed in 64 bits so that
// edges longer than 46340 pixels (possible in frames up to 65535 wide) keep
// their true length instead of wrapping.
double edgeLength(Point from, Point to) {
  const std::int64_t dx = std::int64_t{pointX(to)} - pointX(from);
  const std::int64_t dy = std::int64_t{pointY(to)} - pointY(from);
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

// One term of the shoelace sum, x(p) * y(q) - x(q) * y(p), in 32-bit
// two's-complement arithmetic. Unsigned arithmetic wraps without undefined
// behaviour and gives the same bits; the caller converts the total back.
std::uint32_t shoelaceTerm(Point p, Point q) {
  const std::uint32_t a = std::uint32_t{pointX(p)} * std::uint32_t{pointY(q)};
  const std::uint32_t b = std::uint32_t{pointX(q)} * std::uint32_t{pointY(p)};
  return a - b;
}

// The shoelace sum of the closed loop in 32-bit two's-complement arithmetic,
// converted back to signed (modular conversion is well defined since C++20).
std::int32_t shoelaceSum(const PointList &points) {
  const std::size_t n = points.size();
  std::uint32_t cross = 0;
  for (std::size_t i = 0; i < n; ++i)
    cross += shoelaceTerm(points[i], points[i + 1 == n ? 0 : i + 1]);
  return static_cast<std::int32_t>(cross);
}

double areaOf(std::int32_t shoelace) { return std::fabs(static_cast<double>(shoelace)) * 0.5; }

// Perimeter, area and bounding-box centre of the closed loop, in one pass.
void measureLoop(Shape &shape) {
  const PointList &points = shape.points;
  const std::size_t n = points.size();
  std::uint16_t minX = pointX(points[0]), maxX = minX;
  std::uint16_t minY = pointY(points[0]), maxY = minY;
  double perimeter = 0.0;
  std::uint32_t cross = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point p = points[i];
    const Point q = points[i + 1 == n ? 0 : i + 1];
    minX = std::min(minX, pointX(p));
    maxX = std::max(maxX, pointX(p));
    minY = std::min(minY, pointY(p));
    maxY = std::max(maxY, pointY(p));
    perimeter += edgeLength(p, q);
    cross += shoelaceTerm(p, q);
  }
  shape.centerX = static_cast<std::uint16_t>((minX + maxX) / 2);
  shape.centerY = static_cast<std::uint16_t>((minY + maxY) / 2);
  shape.perimeter = perimeter;
  shape.area = areaOf(static_cast<std::int32_t>(cross));
  shape.name = "Objeto";
}

}  // namespace

bool measureShapeWith(Shape &shape, CornerScratch &scratch) {
  if (shape.points.size() < 3) return false;
  measureLoop(shape);
  if (shape.perimeter < minimumPerimeter) return false;
  if (shape.area < minimumArea) return false;

  const bool previousReversed = shape.reversed;
  shape.isQuad = isQuadrilateral(shape);
  if (!shape.isQuad) return false;

  reduceCorners(shape.points, static_cast<int>(cornersPerShape), scratch);
  if (shape.points.size() != cornersPerShape) {
    // A triangle, or a loop with fewer than four usable turning angles,
    // turned like a quadrilateral but has no four corners to report. It is
    // refused and left as a loop that failed the quadrilateral test would
    // be: isQuad false, name "Objeto", reversed as on entry. Its points hold
    // what reduction kept; the caller replaces them for the next loop.
    shape.isQuad = false;
    shape.name = "Objeto";
    shape.reversed = previousReversed;
    return false;
  }

  // Reduction keeps contour order; a clockwise loop is turned
  // counter-clockwise by exchanging its second and fourth corners.
  if (shape.reversed) std::swap(shape.points[1], shape.points[3]);
  return true;
}

bool acceptLoopWith(Shape &shape, CornerScratch &scratch) {
  // Most loops that a busy frame closes are tiny. The area is the same
  // integer sum measureShapeWith forms, so the refusal is the one it would
  // give, without the square roots of the perimeter.
  if (shape.points.size() < 3 || areaOf(shoelaceSum(shape.points)) < minimumArea) return false;
  return measureShapeWith(shape, scratch);
}

}  // namespace ostrel
