/*
 * Runs one library round on a rendered frame and scores the corners it returns against the known
 * ones. detect fills a Detection, and judge reduces it and the truth to distances, index matches
 * and a turning sense.
 */
#include "support/detection.h"

#include <cmath>
#include <limits>

#include "ostrel/ostrel.h"

namespace ostrel::test {

Detection detect(const render::Frame &frame) {
  Detection d;
  initOstrel(frame.width, frame.height);
  d.found = findPattern(d.x.data(), d.y.data(), frame.data(), frame.width, frame.height);
  finishOstrel();
  return d;
}

namespace {

double distance(double x, double y, render::PointF p) { return std::hypot(x - p.x, y - p.y); }

// Index of the truth corner nearest to (x, y), and its distance.
int nearest(double x, double y, const std::array<render::PointF, 4> &corners, double &dist) {
  int best = 0;
  dist = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 4; ++i) {
    const double d = distance(x, y, corners[i]);
    if (d < dist) dist = d, best = i;
  }
  return best;
}

}  // namespace

Verdict judge(const Detection &d, const render::MarkerTruth &truth) {
  Verdict v;
  v.found = d.found == 1;
  // A miss leaves every other field at its default, so correct() is false at any tolerance
  // although both errors read zero.
  if (!v.found) return v;
  v.sameOrder = true;
  for (int i = 0; i < 4; ++i) {
    double outer = 0.0, inner = 0.0;
    // Two outputs may pick the same truth corner; the index comparison below then clears
    // sameOrder.
    const int o = nearest(d.x[i], d.y[i], truth.outer, outer);
    const int n = nearest(d.x[4 + i], d.y[4 + i], truth.inner, inner);
    v.outerError = std::max(v.outerError, outer);
    v.innerError = std::max(v.innerError, inner);
    if (o != i || n != i) v.sameOrder = false;
    if (i == 0) v.dotFirst = o == 0;
  }
  v.counterClockwise = true;
  for (int i = 0; i < 4; ++i) {
    const int a = i, b = (i + 1) % 4, c = (i + 2) % 4;
    // With y growing downwards, a negative cross product is a counter-clockwise turn: (0,0),
    // (0,10), (10,10) gives -100. Zero, from collinear or repeated corners, fails too.
    const double cross =
        double(d.x[b] - d.x[a]) * (d.y[c] - d.y[a]) - double(d.y[b] - d.y[a]) * (d.x[c] - d.x[a]);
    if (cross >= 0) v.counterClockwise = false;
  }
  return v;
}

}  // namespace ostrel::test
