#include "shape/quadrilateral_test.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "shape/turning_angle.h"

namespace ostrel {

namespace {

// After walking these fractions of the perimeter a quadrilateral has turned
// through about one, two and three right angles.
struct Checkpoint {
  double fraction;
  double expectedDegrees;
};
constexpr std::array<Checkpoint, 3> checkpoints{{{0.37, 90.0}, {0.62, 180.0}, {0.87, 270.0}}};
constexpr double toleranceDegrees = 45.0;

}  // namespace

// Walks the open path P0 .. P(n-1) (the closing edge is not walked, and no
// angle is formed at either end), accumulating signed turning. The sense of
// the expected turning is taken from the turn at P1 alone. A NaN turn leaves
// the sense alone and makes the accumulated turning NaN, which then never
// exceeds the tolerance, so every later checkpoint passes.
bool isQuadrilateral(Shape &shape) {
  const PointList &points = shape.points;
  const double inversePerimeter = 1.0 / shape.perimeter;
  double walked = 0.0;
  double turning = 0.0;
  double sense = 1.0;
  std::size_t next = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Edge forward = edgeBetween(points[i], points[i + 1]);
    walked += forward.length * inversePerimeter;
    if (i == 0) continue;

    const Edge back = edgeBetween(points[i], points[i - 1]);
    double degrees = turningDegrees(back, forward);
    if (bendsCounterClockwise(points[i - 1], points[i], points[i + 1])) degrees = -degrees;
    turning += degrees;
    if (i == 1 && degrees < 0.0) sense = -1.0;

    // One checkpoint per point at most: an edge that carries the walk past
    // two fractions has the second compared at the next point.
    if (next < checkpoints.size() && walked >= checkpoints[next].fraction) {
      const double deviation = std::fabs(turning - sense * checkpoints[next].expectedDegrees);
      if (deviation > toleranceDegrees) return false;
      ++next;
    }
  }
  shape.reversed = sense == 1.0;
  shape.name = "Quadrilatero";
  return true;
}

}  // namespace ostrel
