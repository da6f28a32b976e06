#include "detect/marker_check.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/marker_design.h"
#include "core/marker_scoring.h"
#include "detect/edge_blur.h"
#include "detect/grey_sample.h"
#include "detect/id_cells.h"

namespace ostrel {

namespace {

using namespace scoring;

// A quiet-zone sample this share of the median away from it is not paper.
constexpr double paperStray = 0.15;

struct Samples {
  double ringSum = 0, paperSum = 0;
  int ringCount = 0, paperCount = 0;
  double ring[ringSampleCount], paper[paperSampleCount];
  Vec2 paperAt[paperSampleCount];  // where in the frame each paper sample lies
  bool inFrame = true;
};

// The point of the marker's square `along` the way from corner `side` to
// the next one and `depth` inward from that side (negative: outside).
Vec2 onSide(int side, double along, double depth) {
  switch (side) {
    case 0:
      return {depth, along};
    case 1:
      return {along, 1 - depth};
    case 2:
      return {1 - depth, 1 - along};
    default:
      return {1 - along, depth};
  }
}

bool readAt(const GreyImage &grey, const Homography &h, Vec2 uv, double &value, Vec2 &p) {
  p = h.apply(uv.x, uv.y);
  if (!insideForSampling(grey, p.x, p.y)) return false;
  value = sampleGreyFine(grey, p.x, p.y);
  return true;
}

Samples readSamples(const GreyImage &grey, const Homography &h) {
  Samples s;
  for (int side = 0; side < 4; ++side)
    for (double along : alongSide) {
      double v = 0;
      Vec2 p;
      if (!readAt(grey, h, onSide(side, along, markerDesign.ringWidth / 2), v, p))
        s.inFrame = false;
      s.ring[s.ringCount++] = v, s.ringSum += v;
      // The quiet zone of a marker near the border may lie partly outside.
      if (readAt(grey, h, onSide(side, along, quietDepth), v, p)) {
        s.paperAt[s.paperCount] = p;
        s.paper[s.paperCount++] = v, s.paperSum += v;
      }
    }
  // The inside holds the identity's cells: it is read apart (id_cells.h).
  return s;
}

// Whether p lies outside the quadrilateral by at least `margin`.
bool clearOf(const Quad &q, Vec2 p, double margin) {
  bool outside = false;
  double nearest = 1e300;
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = q.corner[k], b = q.corner[(k + 1) & 3];
    // Counter-clockwise on the image: the inside has negative cross values.
    if (cross(b - a, p - a) > 0) outside = true;
    nearest = std::min(nearest, distanceToSegment(p, a, b));
  }
  return outside && nearest >= margin;
}

// The darkest of the points where the dot may lie beside corner k. On the
// paper it sits at (-1/8, -1/8) of the side beyond the corner; where the
// orientation sample reads it is half the corner pair's separation beyond
// the outer corner as measured on the image. Under
// perspective the two differ, but both lie on the line from the inner
// through the outer corner, so the points between them are read, a fraction
// of the dot's radius apart, each with four neighbours across it.
bool readDot(const GreyImage &grey, const Homography &h, const Quad &outer, const Quad &inner,
             int k, double &value) {
  static constexpr double cornerU[4] = {0, 0, 1, 1}, cornerV[4] = {0, 1, 1, 0};
  const double su = cornerU[k] > 0.5 ? -1 : 1, sv = cornerV[k] > 0.5 ? -1 : 1;
  const Vec2 beyond = outer.corner[k] - inner.corner[k];
  const Vec2 onImage = outer.corner[k] + 0.5 * beyond;
  const double dotOffset = markerDesign.dotOffset();
  Vec2 onPaper = h.apply(cornerU[k] + su * dotOffset, cornerV[k] + sv * dotOffset);
  // Far from the corner, or not beyond it, the paper's position is the
  // projective map extrapolated past its horizon: only the image's counts.
  const Vec2 fromCorner = onPaper - outer.corner[k];
  if (!(dot(fromCorner, beyond) > 0 && length(fromCorner) < length(beyond))) onPaper = onImage;
  const Vec2 span = onImage - onPaper;
  const double radius =
      markerDesign.dotRadius * length(outer.corner[(k + 1) & 3] - outer.corner[k]);
  const double across = std::max(dotStepPixels, dotStepShare * radius);
  const int steps = std::min(dotSearchSteps, static_cast<int>(length(span) / across));
  const double clearance = dotClearance * length(outer.corner[(k + 1) & 3] - outer.corner[k]);
  value = 1e9;
  bool seen = false;
  for (int i = 0; i <= steps; ++i) {
    const Vec2 c = onPaper + (steps > 0 ? static_cast<double>(i) / steps : 0.0) * span;
    const Vec2 around[5] = {c, c + Vec2{across, 0}, c - Vec2{across, 0}, c + Vec2{0, across},
                            c - Vec2{0, across}};
    for (const Vec2 &p : around) {
      if (!insideForSampling(grey, p.x, p.y) || !clearOf(outer, p, clearance)) continue;
      value = std::min(value, sampleGreyFine(grey, p.x, p.y));
      seen = true;
    }
  }
  return seen;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct DotVerdict {
  int corner = -1;
  double score = 0;
};

// One dot, beside exactly one corner. Beside a marker near the border a
// dot position may fall outside the frame: when the positions inside show
// no dot and exactly one lies outside, the dot is taken to be there, with
// less confidence; a position outside beside a dot found inside costs a
// little confidence too.
DotVerdict judgeDot(const GreyImage &grey, const Homography &h, const Quad &outer,
                    const Quad &inner, double paper, double contrast) {
  double darkness[4];
  bool seen[4];
  int unseen = -1, unseenCount = 0;
  for (int k = 0; k < 4; ++k) {
    double g = 0;
    seen[k] = readDot(grey, h, outer, inner, k, g);
    darkness[k] = seen[k] ? (paper - g) / contrast : 0.0;
    if (!seen[k]) unseen = k, ++unseenCount;
  }
  if (unseenCount == 4) return {};
  int best = -1;
  for (int k = 0; k < 4; ++k)
    if (seen[k] && (best < 0 || darkness[k] > darkness[best])) best = k;
  double others = -1e9;
  for (int k = 0; k < 4; ++k)
    if (seen[k] && k != best) others = std::max(others, darkness[k]);
  const double present = clamp01((darkness[best] - dotFaintest) / dotFullRise);
  const double limit = std::max(otherCornerDarkness, otherCornerShare * darkness[best]);
  const double absent = clamp01((limit - others) / otherCornerFall);
  if (present > 0 || unseenCount != 1) {
    return {best, present * absent * (unseenCount > 0 ? dotPartlyUnseen : 1.0)};
  }
  // No dot where it can be seen: it is the one out of sight.
  return {unseen,
          dotOutOfSight * clamp01((otherCornerDarkness - darkness[best]) / otherCornerFall)};
}

// How far the measured inner outline lies from where the ring's width puts
// it, in parts of the outer side.
double innerMismatch(const Homography &h, const Quad &outer, const Quad &inner) {
  const double t = markerDesign.ringWidth;
  const Vec2 expected[4] = {h.apply(t, t), h.apply(t, 1 - t), h.apply(1 - t, 1 - t),
                            h.apply(1 - t, t)};
  double worst = 0;
  for (int k = 0; k < 4; ++k) worst = std::max(worst, length(inner.corner[k] - expected[k]));
  return worst / meanSide(outer);
}

// The paper's level across the marker: the plane through the quiet zone's
// samples by least squares, or their mean when they do not span a plane.
// Samples far from their median (a shadow, a finger, a backdrop in the
// quiet zone) are left out: uneven light moves the paper's level across a
// marker by less than that.
PaperLight paperPlane(const Samples &s) {
  double sorted[paperSampleCount];
  std::copy(s.paper, s.paper + s.paperCount, sorted);
  std::nth_element(sorted, sorted + s.paperCount / 2, sorted + s.paperCount);
  const double median = sorted[s.paperCount / 2];
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sv = 0, svx = 0, svy = 0;
  for (int i = 0; i < s.paperCount; ++i) {
    const double x = s.paperAt[i].x, y = s.paperAt[i].y, v = s.paper[i];
    if (std::abs(v - median) > paperStray * median) continue;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, sv += v, svx += v * x,
        svy += v * y;
  }
  const double mean = sv / n;
  // About the centroid the plane's slopes solve a 2 x 2 system.
  const double cx = sx / n, cy = sy / n;
  const double a = sxx - n * cx * cx, b = sxy - n * cx * cy, c = syy - n * cy * cy;
  const double p = svx - n * cx * mean, q = svy - n * cy * mean;
  const double det = a * c - b * b;
  if (!(det > 1e-9 * (a * c + 1))) return {mean, 0, 0};
  const double perX = (p * c - q * b) / det, perY = (a * q - b * p) / det;
  return {mean - perX * cx - perY * cy, perX, perY};
}

// The ring and quiet zone levels, and how well they fit the design.
struct RingReading {
  bool readable = false;  // in the frame, with some contrast
  double ring = 0, paper = 0, contrast = 0;
  double uniform = 0;  // every sample on its side of halfway: 1
  double shade = 0;    // the ring half as bright as the paper: 1
  PaperLight light;    // the paper's level across the marker
};

RingReading readRing(const GreyImage &grey, const Homography &h) {
  RingReading r;
  const Samples s = readSamples(grey, h);
  if (!s.inFrame || s.paperCount < fewestQuietSamples) return r;
  r.ring = s.ringSum / s.ringCount, r.paper = s.paperSum / s.paperCount;
  r.contrast = r.paper - r.ring;
  if (!(r.contrast >= fewestContrastLevels)) return r;
  r.readable = true;
  // Every ring sample darker, every paper sample lighter, than halfway.
  const double mid = (r.ring + r.paper) / 2;
  int wrong = 0;
  for (int i = 0; i < s.ringCount; ++i) wrong += s.ring[i] >= mid;
  for (int i = 0; i < s.paperCount; ++i) wrong += s.paper[i] <= mid;
  const double right = 1.0 - static_cast<double>(wrong) / (s.ringCount + s.paperCount);
  r.uniform = right * right * right * right;
  r.shade = clamp01(1.0 - std::abs(r.ring / r.paper - markerDesign.ringShade) / shadeTolerance);
  r.light = paperPlane(s);
  return r;
}

}  // namespace

bool mayBeMarker(const GreyImage &grey, const Quad &outer) {
  const RingReading r = readRing(grey, unitSquareTo(outer));
  return r.readable && r.shade > 0 && r.uniform >= roughUniformity;
}

MarkerCheck checkMarker(const GreyImage &grey, const Quad &outer, const Quad &inner) {
  MarkerCheck result;
  const Homography h = unitSquareTo(outer);
  const RingReading r = readRing(grey, h);
  if (!r.readable) return result;
  const DotVerdict dot = judgeDot(grey, h, outer, inner, r.paper, r.contrast);
  const double geometry = clamp01(1.0 - innerMismatch(h, outer, inner) / innerMismatchLimit);
  result.dotCorner = dot.corner;
  // The inside can only lower the score: without a dot, a shade or the
  // inner outline where it belongs there is nothing left to read it for.
  const double outside = r.uniform * std::min({r.shade, dot.score, geometry});
  if (dot.corner < 0 || !(outside > 0)) return result;
  // The cells, in the marker's own square from the dot's corner, through
  // the inner outline: it lies nearer to them than the outer one.
  Quad innerFromDot;
  for (int i = 0; i < 4; ++i) innerFromDot.corner[i] = inner.corner[(i + dot.corner) & 3];
  const double blur = measureEdgeBlur(grey, outer);
  const double t = markerDesign.ringWidth;
  const IdCells cells = readIdCells(grey, squareThroughInner(innerFromDot, t), markerDesign,
                                    r.light, r.contrast / r.paper, blur);
  result.id = cells.id;
  result.cells = {cells.reading.id, static_cast<float>(cells.cellPixels), static_cast<float>(blur)};
  result.score = std::min(outside, r.uniform * cells.agreement);
  return result;
}

}  // namespace ostrel
