// What printing does to a drawing, as functions of the printed sheet's own
// coordinates (u, v), in units of the marker's side:
// - paper texture: fibres and uneven coating vary the paper's reflectance
//   by a few percent over fractions of a millimetre;
// - halftone: office printers cannot print grey, they print a screen of ink
//   dots whose share of each cell is the grey's darkness; seen from far the
//   screen averages to the grey, seen close (or with a coarse screen) it
//   speckles.
#pragma once

#include <cstdint>

namespace ostrel::render {

struct PaperTexture {
  double amplitude = 0.03;   // peak-to-peak change of reflectance, as a fraction
  double cellsPerUnit = 80;  // lattice cells per marker side
  std::uint64_t seed = 1;
};

// Multiplies the paper's (and the ink's) reflectance at (u, v): smooth value
// noise within [1 - amplitude / 2, 1 + amplitude / 2].
double paperFactor(const PaperTexture &texture, double u, double v);

struct Halftone {
  double cellsPerUnit = 60.0;  // screen cells per marker side
  double angleDeg = 45.0;      // the screen's angle (45: the usual for black)
};

// A grey `level` (fraction of paper) printed with ink of reflectance `ink`:
// `ink` inside the screen's dots, 1 (paper) between them, the dots covering
// (1 - level) / (1 - ink) of every cell. Round dots up to half coverage,
// round holes of paper beyond; levels at or below `ink` are solid ink, at or
// above 1 bare paper.
double halftoneLevel(const Halftone &screen, double u, double v, double level, double ink);

}  // namespace ostrel::render
