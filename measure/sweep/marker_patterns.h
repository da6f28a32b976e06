// What the three markers look like on their square: the printed marker of
// this library (ring, inside, orientation dot), an ArUco 4x4 marker drawn
// by OpenCV and an AprilTag 36h11 tag drawn by libapriltag. Each has a
// truth: which plane corner each reported corner stands for.
#pragma once

#include <array>
#include <string>

#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "scene.h"

namespace ostrel::sweep {

// This library's marker of identity `id` (0: the plain marker, no dark
// cell); `gridMargin` the white between its inner outline and its cells,
// `cellShade` the cells' grey as a part of the paper's (negative: the
// design's, the ring's grey).
scene::MarkerPattern ostrelPattern(int id = 0, double gridMargin = markerDesign.idMargin,
                                   double cellShade = -1);
// The marker of `id` in OpenCV's DICT_4X4_50, black border included: the
// border's outer edge is the square.
scene::MarkerPattern arucoPattern(int id);
// The tag of `id` in tag36h11: the black border's outer edge is the square;
// its white border is the paper round it.
scene::MarkerPattern apriltagPattern(int id);

// Plane points of the corners as each detector reports them.
using CornerPlan = std::array<std::array<double, 2>, 4>;
// This library: counter-clockwise on the image from the dotted corner.
inline constexpr CornerPlan ostrelCorners{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};

}  // namespace ostrel::sweep
