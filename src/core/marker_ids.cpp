#include "core/marker_ids.h"

#include <bit>
#include <cmath>
#include <utility>

namespace ostrel {

namespace {

struct Fit {
  double cost = 0, ink = 0, offset = 0;
};

struct Weighted {
  double value, weight;
};

// The value v minimising the sum of w_i |v_i - v| (w_i >= 0, not all 0).
double weightedMedian(Weighted *items, int n) {
  std::sort(items, items + n,
            [](const Weighted &a, const Weighted &b) { return a.value < b.value; });
  double total = 0;
  for (int i = 0; i < n; ++i) total += items[i].weight;
  double below = 0;
  for (int i = 0; i < n; ++i) {
    below += items[i].weight;
    if (2 * below >= total) return items[i].value;
  }
  return items[n - 1].value;
}

// The lower median of n values (n >= 1), the v minimising the sum of
// |v_i - v|.
double median(double *values, int n) {
  std::nth_element(values, values + (n - 1) / 2, values + n);
  return values[(n - 1) / 2];
}

double absoluteCost(const double *y, const double *e, double offset, double ink) {
  double cost = 0;
  for (int i = 0; i < idCellCount; ++i) cost += std::abs(y[i] - offset - ink * e[i]);
  return cost;
}

bool anyInk(const double *e) {
  for (int i = 0; i < idCellCount; ++i)
    if (e[i] > 0) return true;
  return false;
}

// The least squares fit of y ~ offset + ink * e with each parameter inside
// its limits. A convex quadratic over a box has its least at the free
// optimum or on an edge of the box, and each edge's best is the other
// parameter's free optimum, clamped. Without dark cells the ink is 0.
Fit leastSquaresInk(const double *y, const double *e, const CellObservation &o) {
  double sy = 0, se = 0, see = 0, sye = 0, syy = 0;
  for (int i = 0; i < idCellCount; ++i) {
    sy += y[i], se += e[i], see += e[i] * e[i], sye += y[i] * e[i], syy += y[i] * y[i];
  }
  const double n = idCellCount;
  auto clampOffset = [&](double v) { return std::clamp(v, -o.offsetLimit, o.offsetLimit); };
  if (!(see > 0)) return {0, 0, clampOffset(sy / n)};
  auto squares = [&](double offset, double ink) {
    return syy + n * offset * offset + ink * ink * see - 2 * offset * sy - 2 * ink * sye +
           2 * offset * ink * se;
  };
  auto clampInk = [&](double v) { return std::clamp(v, o.faintestInk, o.darkestInk); };
  auto inkFor = [&](double offset) { return clampInk((sye - offset * se) / see); };
  auto offsetFor = [&](double ink) { return clampOffset((sy - ink * se) / n); };
  Fit best{1e300, 0, 0};
  auto consider = [&](double offset, double ink) {
    const double c = squares(offset, ink);
    if (c < best.cost) best = {c, ink, offset};
  };
  const double det = n * see - se * se;
  if (det > 1e-12) {
    const double ink = (n * sye - se * sy) / det, offset = (sy - ink * se) / n;
    if (std::abs(offset) <= o.offsetLimit && ink >= o.faintestInk && ink <= o.darkestInk)
      consider(offset, ink);
  }
  for (double offset : {-o.offsetLimit, o.offsetLimit}) consider(offset, inkFor(offset));
  for (double ink : {o.faintestInk, o.darkestInk}) consider(offsetFor(ink), ink);
  return best;
}

// The ink darkness and offset that minimise the sum of absolute differences,
// each inside its limits: a cell misread by a whole shade then costs one
// cell's worth, pulls the fit no more than any other cell, and cannot be
// traded for several cells each fitted half a shade off by a fainter ink.
// From a starting fit, each parameter in turn becomes the weighted median
// that is best for the other; the cost never grows, and a few rounds settle
// on 16 cells.
Fit refineAbsolute(const double *y, const double *e, const CellObservation &o, Fit fit) {
  double values[idCellCount];
  Weighted ratios[idCellCount];
  const bool inked = anyInk(e);
  for (int round = 0; round < 3; ++round) {
    Fit next = fit;
    for (int i = 0; i < idCellCount; ++i) values[i] = y[i] - next.ink * e[i];
    next.offset = std::clamp(median(values, idCellCount), -o.offsetLimit, o.offsetLimit);
    if (inked) {
      int n = 0;
      for (int i = 0; i < idCellCount; ++i)
        if (e[i] > 0) ratios[n++] = {(y[i] - next.offset) / e[i], e[i]};
      next.ink = std::clamp(weightedMedian(ratios, n), o.faintestInk, o.darkestInk);
    }
    next.cost = absoluteCost(y, e, next.offset, next.ink);
    if (!(next.cost < fit.cost)) break;
    fit = next;
  }
  return fit;
}

// How much of each cell's ink reaches every reading: spread[i][j] by j.
struct SpreadByCell {
  double of[idCellCount][idCellCount];
  explicit SpreadByCell(const CellObservation &o) {
    for (int i = 0; i < idCellCount; ++i)
      for (int j = 0; j < idCellCount; ++j) of[j][i] = o.spread[i][j];
  }
};

// What each cell reads, in units of the ink, for the codeword `word`.
void expectedCoverage(const SpreadByCell &s, std::uint16_t word, double *e) {
  for (int i = 0; i < idCellCount; ++i) e[i] = 0;
  for (int j = 0; j < idCellCount; ++j)
    if (cellIsDark(word, j))
      for (int i = 0; i < idCellCount; ++i) e[i] += s.of[j][i];
}

// Codewords whose absolute cost is refined from their least squares fit:
// the others fit the readings far worse by either measure.
constexpr int refinedCount = 16;

}  // namespace

IdReading decodeCells(const CellObservation &o, const SoftDecodeLimits &limits) {
  // Every codeword's least squares fit, ranked by its absolute cost; the
  // best few are then refined to their least absolute cost.
  const SpreadByCell spread(o);
  Fit fits[markerIdCount];
  int order[markerIdCount];
  double e[idCellCount];
  for (int id = 0; id < markerIdCount; ++id) {
    expectedCoverage(spread, markerCodewords[static_cast<std::size_t>(id)], e);
    Fit fit = leastSquaresInk(o.darkness, e, o);
    fit.cost = absoluteCost(o.darkness, e, fit.offset, fit.ink);
    fits[id] = fit, order[id] = id;
  }
  std::partial_sort(order, order + refinedCount, order + markerIdCount,
                    [&](int a, int b) { return fits[a].cost < fits[b].cost; });
  for (int k = 0; k < refinedCount; ++k) {
    const int id = order[k];
    expectedCoverage(spread, markerCodewords[static_cast<std::size_t>(id)], e);
    fits[id] = refineAbsolute(o.darkness, e, o, fits[id]);
  }
  IdReading r;
  r.cost = r.runnerUp = 1e300;
  for (int id = 0; id < markerIdCount; ++id) {
    const Fit &fit = fits[id];
    if (fit.cost < r.cost) {
      r.runnerUp = r.cost;
      r.cost = fit.cost, r.best = id, r.ink = fit.ink, r.offset = fit.offset;
    } else if (fit.cost < r.runnerUp) {
      r.runnerUp = fit.cost;
    }
  }
  // With the best fit's ink, a cell disagrees when its reading lies nearer
  // to what it would read were its own shade the opposite. The plain
  // marker's fit has no ink to go by: the faintest ink counts.
  const std::uint16_t word = markerCodewords[static_cast<std::size_t>(r.best)];
  const double ink = std::max(r.ink, o.faintestInk);
  expectedCoverage(spread, word, e);
  double residuals[idCellCount];
  for (int i = 0; i < idCellCount; ++i) {
    const double expected = r.offset + r.ink * e[i];
    const double flipped = expected + ink * o.spread[i][i] * (cellIsDark(word, i) ? -1 : 1);
    r.disagreements += std::abs(o.darkness[i] - flipped) < std::abs(o.darkness[i] - expected);
    residuals[i] = std::abs(o.darkness[i] - expected);
  }
  // The misfit leaves out the largest differences, as many as may be misread.
  std::sort(residuals, residuals + idCellCount);
  for (int i = 0; i < idCellCount - limits.disagreements; ++i) r.misfit += residuals[i];
  // One cell's worth of difference: a whole cell's ink as the picture shows
  // it on the cell's own reading.
  double self = 0;
  for (int i = 0; i < idCellCount; ++i) self += o.spread[i][i] / idCellCount;
  const double cellWorth = ink * self;
  if (r.misfit <= limits.misfit * cellWorth && r.runnerUp - r.cost >= limits.margin * cellWorth &&
      r.disagreements <= limits.disagreements)
    r.id = r.best;
  return r;
}

}  // namespace ostrel
