#include "shape/quadrilateral.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "shape/quick_acos.h"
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

// How far the quick walk's accumulated turning can lie from the exact walk's
// after `turns` turns have been added.
//
// Per turn: both walks form the same cosine, so their arc cosines differ by
// at most quickAcosErrorBound plus the correctly rounded one's error (under
// 1e-15). Subtracting from halfTurn rounds each once (2.3e-16 each), and the
// two products by 180 and by inverseHalfTurn move each result by at most
// two roundings of its size (|degrees| <= 180.0001, so 4e-14); the sign is
// the same in both walks. A turn therefore differs by at most
// 57.2957 * (quickAcosErrorBound + 1.5e-15) + 8e-14 < perTurn.
//
// Per addition: each walk's sum after j turns is at most 181 j in size and
// rounds by at most 2^-53 of it, so the j-th additions add at most
// 2 * 181 j * 2^-53 < 4.02e-14 j between them, and all k additions together
// perSumStep * k (k + 1) / 2 with perSumStep = 4.02e-14 (written 4.1e-14).
//
// The deviation |turning - sense * expected| is compared within 1e-12 of
// 45, which covers the rounding of that subtraction in either walk (at most
// 2^-53 of a value near 45) and of the bound's own arithmetic.
constexpr double perTurn = 57.2957 * (quickAcosErrorBound + 1.5e-15) + 1e-13;
constexpr double perSumStep = 4.1e-14;
constexpr double comparisonSlack = 1e-12;

double turningErrorBound(std::size_t turns) {
  const double k = static_cast<double>(turns);
  return k * (perTurn + 0.5 * perSumStep * (k + 1.0)) + comparisonSlack;
}

}  // namespace

// Walks the open path P0 .. P(n-1) (the closing edge is not walked, and no
// angle is formed at either end), accumulating signed turning. The sense of
// the expected turning is taken from the turn at P1 alone. A NaN turn leaves
// the sense alone and makes the accumulated turning NaN, which then never
// exceeds the tolerance, so every later checkpoint passes.
bool exactQuadrilateralTest(Shape &shape) {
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

// The same walk with three differences, none of which changes a decision:
// - The turn uses quickAcos, and each checkpoint is settled only when the
//   deviation lies further from the tolerance than turningErrorBound;
//   otherwise the verdict is undecided.
// - The exact turn at P1 is 3.1416 minus an arc cosine of at most pi, so it
//   is positive before its sign is applied and the sense follows from the
//   sign rule alone.
// - A cosine outside [-1, 1] or NaN (the cosine is formed with the exact
//   walk's operations, so these are the same points) makes the exact
//   turning NaN from there on, and then nothing can fail any more: the loop
//   passes with the sense found so far.
// The back edge's length is that of the previous forward edge: the squares
// of the negated differences are the same, so the root is the same bits.
QuickQuadrilateralResult quickQuadrilateralTest(const Shape &shape) {
  const PointList &points = shape.points;
  const double inversePerimeter = 1.0 / shape.perimeter;
  double walked = 0.0;
  double turning = 0.0;
  double sense = 1.0;
  std::size_t next = 0;
  double previousLength = 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Edge forward = edgeBetween(points[i], points[i + 1]);
    walked += forward.length * inversePerimeter;
    if (i == 0) {
      previousLength = forward.length;
      continue;
    }

    const Point before = points[i - 1], at = points[i];
    const Edge back{static_cast<double>(pointX(before)) - static_cast<double>(pointX(at)),
                    static_cast<double>(pointY(before)) - static_cast<double>(pointY(at)),
                    previousLength};
    previousLength = forward.length;
    const double cosine = turningCosine(back, forward);
    if (!(cosine >= -1.0 && cosine <= 1.0)) return {QuickVerdict::passes, sense == 1.0};

    const bool counterClockwise = bendsCounterClockwise(before, at, points[i + 1]);
    const double degrees = turningDegreesFromAcos(quickAcos(cosine));
    turning += counterClockwise ? -degrees : degrees;
    if (i == 1 && counterClockwise) sense = -1.0;

    if (next < checkpoints.size() && walked >= checkpoints[next].fraction) {
      const double deviation = std::fabs(turning - sense * checkpoints[next].expectedDegrees);
      const double margin = turningErrorBound(i);
      if (deviation > toleranceDegrees + margin) return {QuickVerdict::fails, false};
      if (!(deviation < toleranceDegrees - margin)) return {QuickVerdict::undecided, false};
      ++next;
    }
  }
  return {QuickVerdict::passes, sense == 1.0};
}

bool isQuadrilateral(Shape &shape) {
  const QuickQuadrilateralResult quick = quickQuadrilateralTest(shape);
  switch (quick.verdict) {
    case QuickVerdict::fails:
      return false;
    case QuickVerdict::passes:
      shape.reversed = quick.reversed;
      shape.name = "Quadrilatero";
      return true;
    case QuickVerdict::undecided:
      break;
  }
  return exactQuadrilateralTest(shape);
}

}  // namespace ostrel
