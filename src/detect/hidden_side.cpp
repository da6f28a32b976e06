#include "detect/hidden_side.h"

#include <algorithm>
#include <cmath>

#include "core/marker_design.h"

namespace ostrel {

namespace {

// Where the rough outline's map puts the inner sides parallel to a hidden
// side, as parts of the rough extent away from it: a marker cut at depth c
// (up to a fifth of its side) shows its near inner side at (t - c) / (1 - c)
// and its far one at (1 - t - c) / (1 - c) of the rough extent; these are
// the middles of those ranges, and the near one's half range.
constexpr double mostCut = 0.2;
constexpr double nearGuess =
    (markerDesign.ringWidth + (markerDesign.ringWidth - mostCut) / (1 - mostCut)) / 2;
constexpr double nearHalfRange =
    (markerDesign.ringWidth - (markerDesign.ringWidth - mostCut) / (1 - mostCut)) / 2;
constexpr double farGuess =
    (1 - markerDesign.ringWidth + (1 - markerDesign.ringWidth - mostCut) / (1 - mostCut)) / 2;
// A hidden side may have this share of it inside the frame, more than this
// many pixels from the border (the edge stage finds no side in so little).
constexpr double insideSlack = 2.0;
constexpr double mostShareInside = 0.25;

// The marker's square coordinates of the corners, corner i of the outline.
constexpr double cornerU[4] = {0, 0, 1, 1}, cornerV[4] = {0, 1, 1, 0};

bool crossingOf(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1, Vec2 &out) {
  const Vec2 da = a1 - a0, db = b1 - b0;
  const double denominator = cross(da, db);
  if (!(std::abs(denominator) > 1e-9 * length(da) * length(db))) return false;
  out = a0 + (cross(b0 - a0, db) / denominator) * da;
  return true;
}

// On the line from `far` (a side away from the hidden side) through
// `rough` (the rough hidden corner), the point a side away from `far`
// given where the inner sides three and one quarter of a side away cross
// it.
bool hiddenCorner(Vec2 far, Vec2 rough, const Quad &inner, int hidden, Vec2 &out) {
  const Vec2 d = rough - far;
  const double dl = length(d);
  if (!(dl > 0)) return false;
  const Vec2 u = (1.0 / dl) * d;
  const int n0 = hidden, n1 = (hidden + 1) & 3, f0 = (hidden + 2) & 3, f1 = (hidden + 3) & 3;
  Vec2 nearPoint, farPoint;
  if (!crossingOf(far, rough, inner.corner[n0], inner.corner[n1], nearPoint) ||
      !crossingOf(far, rough, inner.corner[f0], inner.corner[f1], farPoint))
    return false;
  // Distances from the far corner: 0 at s = 1, then s = 1 - t, s = t, s = 0.
  const double t = markerDesign.ringWidth;
  const double a = 0, b = dot(farPoint - far, u), c = dot(nearPoint - far, u);
  if (!(b > 0 && c > b)) return false;
  // The cross ratio (1, 1 - t; t, 0) of the square's coordinates equals
  // that of the distances (a, b; c, x): solve for x.
  const double sa = 1, sb = 1 - t, sc = t, sd = 0;
  const double ratio = ((sc - sa) * (sd - sb)) / ((sc - sb) * (sd - sa));
  const double denominator = (c - a) - ratio * (c - b);
  if (!(std::abs(denominator) > 1e-12)) return false;
  const double x = ((c - a) * b - ratio * (c - b) * a) / denominator;
  if (!(x > c)) return false;
  out = far + x * u;
  return true;
}

}  // namespace

Quad innerBeyondBorder(const Quad &outer, int hidden, double &nearReach) {
  const Homography h = unitSquareTo(outer);
  // The coordinate across the hidden side: u for sides 0 and 2, v for 1 and 3;
  // it grows away from sides 0 and 3.
  const bool acrossU = (hidden & 1) == 0;
  const bool growsAway = hidden == 0 || hidden == 3;
  const double t = markerDesign.ringWidth;
  Quad inner;
  for (int i = 0; i < 4; ++i) {
    double u = cornerU[i] > 0.5 ? 1 - t : t, v = cornerV[i] > 0.5 ? 1 - t : t;
    double &across = acrossU ? u : v;
    const double s = growsAway ? across : 1 - across;  // distance from the hidden side
    const double guess = s < 0.5 ? nearGuess : farGuess;
    across = growsAway ? guess : 1 - guess;
    inner.corner[i] = h.apply(u, v);
  }
  // The rough extent across the hidden side, along the two sides meeting it.
  const double extent = (length(outer.corner[(hidden + 3) & 3] - outer.corner[hidden]) +
                         length(outer.corner[(hidden + 2) & 3] - outer.corner[(hidden + 1) & 3])) /
                        2;
  nearReach = nearHalfRange * extent + 1;
  return inner;
}

bool placeHiddenSide(Quad &outer, const Quad &inner, int hidden, int width, int height) {
  const int c0 = hidden, c1 = (hidden + 1) & 3;
  Vec2 first, second;
  // Corner c0 lies on the side from corner c0 - 1, corner c1 on the side
  // from corner c1 + 1.
  if (!hiddenCorner(outer.corner[(hidden + 3) & 3], outer.corner[c0], inner, hidden, first) ||
      !hiddenCorner(outer.corner[(hidden + 2) & 3], outer.corner[c1], inner, hidden, second))
    return false;
  // The side is hidden: little of it lies inside the frame.
  if (shareInsideFrame(first, second, width, height, insideSlack) > mostShareInside) return false;
  outer.corner[c0] = first, outer.corner[c1] = second;
  return true;
}

}  // namespace ostrel
