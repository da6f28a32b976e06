// The homography between two sets of matching plane points, of any number
// (four or more), fitted by the normalised direct linear transform.
#pragma once

#include <optional>
#include <span>

#include "pose/pose_records.h"

namespace ostrel::calib {

// Maps `from` onto `to` (row-major, h[8] = 1) in the least-squares sense of
// the conditioned linear equations. Nothing for fewer than four pairs, for
// points that do not span a plane (all on one line), for a fit that leaves
// the solution undetermined, or when `from`'s origin maps to infinity.
std::optional<Mat3> fitPointHomography(std::span<const Vec2> from, std::span<const Vec2> to);

// Where the homography maps a point.
Vec2 applyHomography(const Mat3 &h, Vec2 p);

}  // namespace ostrel::calib
