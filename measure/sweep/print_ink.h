// How dark a print's inks came out, for the marker patterns: printers, inks
// and paper differ, and a marker is printed darker or lighter than its
// design says. Levels are fractions of the paper's reflectance.
// - this library's marker: the ring (the design's mid grey) and the dot
//   (black ink);
// - ArUco and AprilTag: black cells and border (black ink).
// A ring of another grey is ringInk(level); a faded print, every dark part
// lighter, is fadedPrint(level): the ring, the dot and the rivals' black all
// at `level`.
#pragma once

#include <optional>

#include "print_effects.h"
#include "scene.h"

namespace ostrel::sweep {

using scene::MarkerPattern;
using scene::PinholeCamera;
using scene::PlanePose;

// Printed black as the sweep's patterns draw it (marker_patterns.cpp's ink).
inline constexpr double designBlack = 0.06;
// The design's ring grey as a fraction of paper (core/marker_design.h).
double designRing();

struct PrintInk {
  double ring = designRing();
  double black = designBlack;
};

PrintInk ringInk(double level);
PrintInk fadedPrint(double level);

// The printed level of a design level: the design's black becomes
// ink.black, its ring grey ink.ring, paper stays paper, levels between them
// follow linearly.
double printedLevel(double design, const PrintInk &ink);

// `pattern` as printed with `ink`; with a halftone screen, greys between
// black and paper are printed as the screen's dots of black ink.
MarkerPattern inked(const MarkerPattern &pattern, const PrintInk &ink,
                    std::optional<render::Halftone> screen = std::nullopt);

}  // namespace ostrel::sweep
