#include "detect/id_cells.h"

#include <algorithm>
#include <cmath>

#include "detect/grey_sample.h"

namespace ostrel {

namespace {

// Each cell is read at its centre and a quarter of a cell from it along
// both sides: five samples, whose mean the noise and the JPEG blocks move
// less than one sample.
constexpr double sampleOffsets[5][2] = {{0, 0}, {-0.25, 0}, {0.25, 0}, {0, -0.25}, {0, 0.25}};
constexpr int sampleCount = 5;
// The margin is read along its middle at the four corners and the middles
// of the four sides.
constexpr int marginCount = 8;

// Readable cells: at least this many pixels wide, and the measured blur's
// deviation at most this share of a cell. On the detection sweep's scenes
// the decoding never chose a wrong id even on cells of 1 px, and it chose
// the right one in more than nine markers in ten from 1.5 px (eight in ten
// from 1.25 px): the limit keeps a quarter of a pixel above that, and the
// blur share is the largest those scenes reach (measure/ids,
// docs/marker.md).
constexpr double readableCellPixels = 1.75;
constexpr double readableBlurShare = 0.9;
// When the edges give no blur to go by, the model assumes this much.
constexpr double assumedBlur = 1.0;
// Black cells are never lighter than the grey ring printed beside them:
// the faintest ink the reading allows is nearly the ring's darkness.
constexpr double faintestInkShare = 0.9;
constexpr double darkestInk = 1.05;
// A margin reading further than this share of the ring's darkness from the
// picture's expected level is wrong.
constexpr double marginTolerance = 0.5;

constexpr double sqrt3 = 1.7320508075688772;

// The cumulative distribution of a cubic B-spline of unit knot spacing
// (support [-2, 2], deviation sqrt(1/3)): a Gaussian's shape to within a
// few per cent, in arithmetic that every platform rounds alike.
double splineCdf(double t) {
  const double a = std::abs(t);
  double upper;
  if (a >= 2) {
    upper = 1;
  } else if (a >= 1) {
    const double r = 2 - a;
    upper = 1 - r * r * r * r / 24;
  } else {
    upper = 0.5 + 2 * a / 3 - a * a * a / 3 + a * a * a * a / 8;
  }
  return t >= 0 ? upper : 1 - upper;
}

// The share of [lo, hi] seen at x through a blur of knot spacing h (in the
// same units).
double coverage(double x, double lo, double hi, double h) {
  return splineCdf((hi - x) / h) - splineCdf((lo - x) / h);
}

// Pixels per unit of the marker's square along u and along v at (u, v).
struct LocalScale {
  double u = 0, v = 0;
};

LocalScale scaleAt(const Homography &h, double u, double v, double step) {
  const Vec2 du = h.apply(u + step, v) - h.apply(u - step, v);
  const Vec2 dv = h.apply(u, v + step) - h.apply(u, v - step);
  return {length(du) / (2 * step), length(dv) / (2 * step)};
}

// The blur in units of the marker's square along each axis, as the knot
// spacing of the spline kernel.
struct Spread {
  double u = 0, v = 0;
};

struct Grid {
  double ring = 0, start = 0, cell = 0;
};

// How much of the ring's and of cell j's darkness reaches a reading at (u, v).
double ringCoverage(const Grid &g, double u, double v, Spread s) {
  const double t = g.ring;
  return 1 - coverage(u, t, 1 - t, s.u) * coverage(v, t, 1 - t, s.v);
}
double cellCoverage(const Grid &g, int j, double u, double v, Spread s) {
  const double u0 = g.start + (j % idGridSide) * g.cell, v0 = g.start + (j / idGridSide) * g.cell;
  return coverage(u, u0, u0 + g.cell, s.u) * coverage(v, v0, v0 + g.cell, s.v);
}

double darknessAt(const GreyImage &grey, const Homography &square, const PaperLight &paper,
                  double u, double v, bool &inFrame) {
  const Vec2 p = square.apply(u, v);
  if (!insideForSampling(grey, p.x, p.y)) {
    inFrame = false;
    return 0;
  }
  const double level = paper.at(p);
  return level > 0 ? 1 - sampleGreyFine(grey, p.x, p.y) / level : 0;
}

}  // namespace

Homography squareThroughInner(const Quad &inner, double t) {
  // The marker's (u, v) is ((u - t) / w, (v - t) / w) of the inner
  // outline's own square, w = 1 - 2 t: that map is affine, so it folds into
  // the matrix's columns.
  const Homography h = unitSquareTo(inner);
  const double w = 1 - 2 * t;
  Homography out;
  for (int row = 0; row < 3; ++row) {
    const double a = h.m[row * 3], b = h.m[row * 3 + 1], c = h.m[row * 3 + 2];
    out.m[row * 3] = a / w;
    out.m[row * 3 + 1] = b / w;
    out.m[row * 3 + 2] = c - (a + b) * t / w;
  }
  return out;
}

IdCells readIdCells(const GreyImage &grey, const Homography &square, const MarkerDesign &design,
                    const PaperLight &paper, double ringDarkness, double blur) {
  IdCells out;
  const double ringWidth = design.ringWidth;
  const Grid g{ringWidth, design.gridStart(), design.cellSide()};
  const double sigma = blur > 0 ? blur : assumedBlur;
  CellObservation o;
  o.faintestInk = std::max(0.1, faintestInkShare * ringDarkness);
  o.darkestInk = darkestInk;
  double ringPart[idCellCount];
  bool inFrame = true;
  out.cellPixels = 1e300;
  for (int i = 0; i < idCellCount; ++i) {
    const double cu = g.start + (i % idGridSide + 0.5) * g.cell;
    const double cv = g.start + (i / idGridSide + 0.5) * g.cell;
    const LocalScale scale = scaleAt(square, cu, cv, g.cell / 2);
    out.cellPixels = std::min({out.cellPixels, scale.u * g.cell, scale.v * g.cell});
    const Spread s{sqrt3 * sigma / scale.u, sqrt3 * sigma / scale.v};
    double reading = 0, ring = 0;
    for (int j = 0; j < idCellCount; ++j) o.spread[i][j] = 0;
    for (const auto &offset : sampleOffsets) {
      const double u = cu + offset[0] * g.cell, v = cv + offset[1] * g.cell;
      reading += darknessAt(grey, square, paper, u, v, inFrame) / sampleCount;
      ring += ringCoverage(g, u, v, s) / sampleCount;
      for (int j = 0; j < idCellCount; ++j)
        o.spread[i][j] += cellCoverage(g, j, u, v, s) / sampleCount;
    }
    // The ring's own darkness that the blur carries onto the outer cells is
    // known: it is taken off before the cells are compared.
    ringPart[i] = ring * ringDarkness;
    o.darkness[i] = reading - ringPart[i];
  }
  if (!inFrame) return out;
  out.reading = decodeCells(o);
  out.readable = blur > 0 && out.cellPixels >= readableCellPixels &&
                 sigma <= readableBlurShare * out.cellPixels;
  out.id = out.readable ? out.reading.id : -1;

  // The margin, read along its middle, against the best codeword's picture.
  const std::uint16_t word = markerCodewords[static_cast<std::size_t>(out.reading.best)];
  const double mid = ringWidth + (g.start - ringWidth) / 2, far = 1 - mid;
  const double places[marginCount][2] = {{mid, mid}, {0.5, mid}, {far, mid}, {far, 0.5},
                                         {far, far}, {0.5, far}, {mid, far}, {mid, 0.5}};
  int wrong = out.reading.disagreements;
  for (const auto &place : places) {
    const double u = place[0], v = place[1];
    const LocalScale scale = scaleAt(square, u, v, g.cell / 2);
    const Spread s{sqrt3 * sigma / scale.u, sqrt3 * sigma / scale.v};
    double expected = out.reading.offset + ringDarkness * ringCoverage(g, u, v, s);
    for (int j = 0; j < idCellCount; ++j)
      if (cellIsDark(word, j)) expected += out.reading.ink * cellCoverage(g, j, u, v, s);
    const double seen = darknessAt(grey, square, paper, u, v, inFrame);
    wrong += std::abs(seen - expected) > marginTolerance * ringDarkness;
  }
  if (!inFrame) return IdCells{};
  const double right = 1 - static_cast<double>(wrong) / (idCellCount + marginCount);
  out.agreement = right * right * right * right;
  return out;
}

}  // namespace ostrel
