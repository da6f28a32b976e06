// The homography between two sets of matching plane points, of any number
// (four or more), fitted by the normalised direct linear transform between
// the conditioned points of pose/homography_conditioning.h: all nine
// entries are the eigenvector of the smallest eigenvalue, which also tells
// points on one line from a plane. The single marker's fit
// (pose/plane_homography.h) shares the conditioning but fixes h8 = 1; its
// bits are the marker pose that every build reproduces, so the two solvers
// stay apart.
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

}  // namespace ostrel::calib
