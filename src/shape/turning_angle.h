// The turning angle at one vertex of a contour, shared by the quadrilateral
// test and corner reduction so that both score a vertex identically.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/angles.h"
#include "core/portable_math.h"
#include "core/records.h"

namespace ostrel {

// Half a turn as the shape stages take it, and the degree factor that is its
// reciprocal. Both are the rounded values on purpose: a straight vertex then
// turns by a tiny positive amount and a right angle by slightly more than 90.
constexpr double halfTurn = roundedPi;
constexpr double degreesPerHalfTurn = degreesPerRoundedPi;
constexpr double inverseHalfTurn = inverseRoundedPi;

// The step from one contour point to another, with its length.
struct Edge {
  double dx;
  double dy;
  double length;
};

inline Edge edgeBetween(Point from, Point to) {
  const double dx = static_cast<double>(pointX(to)) - static_cast<double>(pointX(from));
  const double dy = static_cast<double>(pointY(to)) - static_cast<double>(pointY(from));
  return {dx, dy, std::sqrt(dx * dx + dy * dy)};
}

// The cosine of the angle at a vertex between the edge back to the previous
// point and the edge on to the next one. It is not clamped: a zero-length
// edge (0 / 0) gives NaN, and a straight or doubling-back vertex can give a
// value just outside [-1, 1], whose arc cosine is NaN too.
inline double turningCosine(const Edge &back, const Edge &forward) {
  return (back.dx * forward.dx + back.dy * forward.dy) / (back.length * forward.length);
}

// The unsigned turning angle in degrees for a given arc cosine of that
// cosine. For any arc cosine in [0, pi] it is positive, since pi < halfTurn.
inline double turningDegreesFromAcos(double arcCosine) {
  const double radians = halfTurn - arcCosine;
  return radians * degreesPerHalfTurn * inverseHalfTurn;
}

// Unsigned turning angle in degrees at a vertex, NaN where the cosine is, and
// every caller compares so that NaN never wins and never fails.
inline double turningDegrees(const Edge &back, const Edge &forward) {
  return turningDegreesFromAcos(portableAcos(turningCosine(back, forward)));
}

// Whether the path a -> b -> c bends counter-clockwise on the image (x right,
// y down): the cross value is negative. Coordinates are 16-bit, so the
// products fit in 64 bits exactly.
inline bool bendsCounterClockwise(Point a, Point b, Point c) {
  const std::int64_t bx = std::int64_t{pointX(b)} - pointX(a);
  const std::int64_t by = std::int64_t{pointY(b)} - pointY(a);
  const std::int64_t cx = std::int64_t{pointX(c)} - pointX(a);
  const std::int64_t cy = std::int64_t{pointY(c)} - pointY(a);
  return by * cx > bx * cy;
}

}  // namespace ostrel
