// The conditioning of a homography fit between two sets of plane points:
// each set moved and scaled to a standard position before the fit, and the
// fitted map carried back to the original points. The single marker's fit
// (pose/plane_homography.h) and the calibration's fit of many points
// (calib/point_homography.h) both work between conditioned points.
#pragma once

#include <optional>
#include <span>

#include "core/geometry.h"

namespace ostrel::pose {

// A similarity moving the points' centroid to the origin and their mean
// distance from it to sqrt(2), which keeps the least-squares system well
// conditioned whatever the units, the size and the position of the points.
// Nothing when the points coincide.
std::optional<Mat3> conditioningOf(std::span<const Vec2> points);

// Where the similarity moves a point.
Vec2 applySimilarity(const Mat3 &similarity, Vec2 p);

// The map between the original points from `conditioned`, fitted between
// the points moved by `fromConditioning` and `toConditioning`, scaled to
// h[8] = 1. Nothing when `conditioned` is nearly singular (points on one
// line, a plane seen edge-on, or no plane at all), when the origin maps to
// infinity, or when an entry is not finite.
std::optional<Mat3> unconditioned(const Mat3 &conditioned, const Mat3 &fromConditioning,
                                  const Mat3 &toConditioning);

}  // namespace ostrel::pose
