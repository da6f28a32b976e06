#include "detect/marker_check.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/marker_design.h"
#include "core/marker_scoring.h"
#include "detect/edge_blur.h"
#include "detect/grey_sample.h"
#include "detect/id_cells.h"
#include "detect/robust_statistics.h"

namespace ostrel {

namespace {

using namespace scoring;

// One reading: the mean of a small patch of the marker's square, where its
// centre lies in the frame, and whether the whole patch lies in the frame.
struct Reading {
  double value = 0;
  Vec2 at;
  bool seen = false;
};

// The inside holds the id's cells: it is read apart (id_cells.h).
struct Samples {
  Reading ring[loopSampleCount], quiet[loopSampleCount];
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

// How the readings are taken: the check reads patches, the first look
// single points.
enum class Look { rough, full };

// The mean of five points: the centre and `patchReach` either way along
// both axes of the square, so that noise moves the reading less than a
// single point; at a rough look the centre alone.
Reading readPatch(const GreyImage &grey, const Homography &h, Vec2 uv, Look look) {
  Reading r;
  r.at = h.apply(uv.x, uv.y);
  const Vec2 around[5] = {uv, uv + Vec2{patchReach, 0}, uv - Vec2{patchReach, 0},
                          uv + Vec2{0, patchReach}, uv - Vec2{0, patchReach}};
  const int points = look == Look::full ? 5 : 1;
  double sum = 0;
  for (int i = 0; i < points; ++i) {
    const Vec2 p = i == 0 ? r.at : h.apply(around[i].x, around[i].y);
    if (!insideForSampling(grey, p.x, p.y)) return r;
    sum += sampleGreyFine(grey, p.x, p.y);
  }
  r.value = sum / points;
  r.seen = true;
  return r;
}

double alongAt(int i) {
  return alongFirst + (alongLast - alongFirst) * i / (loopSamplesPerSide - 1);
}

Samples readSamples(const GreyImage &grey, const Homography &h, Look look) {
  Samples s;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < loopSamplesPerSide; ++i) {
      const int k = side * loopSamplesPerSide + i;
      s.ring[k] = readPatch(grey, h, onSide(side, alongAt(i), markerDesign.ringWidth / 2), look);
      s.quiet[k] = readPatch(grey, h, onSide(side, alongAt(i), quietDepth), look);
    }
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

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The inner outline's allowed mismatch grows by this many times the noise
// over the ring's contrast, to at most this factor.
constexpr double noisyMismatchGrowth = 2.0;
constexpr double mostMismatchGrowth = 1.6;

// The ring and the paper round it, and how well they fit the design. Levels are judged against the
// paper's own light where each reading lies, so a ring of any shade and any tone curve reads the
// same way: darker than the paper by a contrast the noise cannot explain.
struct RingReading {
  bool readable = false;  // enough of it in the frame, with contrast above the noise
  LevelPlane paper;       // the paper's level across the marker
  double shade = 0;       // the ring's level as a part of the paper's
  double contrast = 0;    // paper minus ring at the marker's centre, grey levels
  double noise = 0;       // the readings' deviation, grey levels
  double uniform = 0;     // every reading on its side of halfway: 1
  double hidden = 0;      // the share of the ring behind a compact patch of wrong readings
  int hiddenFirst = 0, hiddenSpan = 0;  // that patch's places round the ring
  double match = 0;                     // how near the shade is to the printed one: 1 there
};

RingReading readRing(const GreyImage &grey, const Homography &h, Look look) {
  RingReading r;
  const Samples s = readSamples(grey, h, look);
  // The paper: the quiet zone.
  constexpr int paperMost = loopSampleCount;
  Vec2 at[paperMost];
  double value[paperMost];
  bool keep[paperMost];
  int paperCount = 0, ringSeen = 0;
  for (const Reading &q : s.quiet)
    if (q.seen) at[paperCount] = q.at, value[paperCount++] = q.value;
  for (const Reading &q : s.ring) ringSeen += q.seen;
  if (ringSeen < fewestRingSamples || paperCount < fewestQuietSamples) return r;
  r.paper = robustPlane(at, value, static_cast<std::size_t>(paperCount), keep);
  const Vec2 centre = h.apply(0.5, 0.5);
  const double paperAtCentre = r.paper.at(centre);
  if (!(paperAtCentre > 0)) return r;
  // Every reading as a part of the paper's level where it lies.
  double ringShare[loopSampleCount], quietShare[loopSampleCount];
  double scratch[paperMost], spreadOf[paperMost + loopSampleCount];
  int ringCount = 0, paperKept = 0;
  auto share = [&](const Reading &q) {
    const double p = r.paper.at(q.at);
    return p > 0 ? q.value / p : 0.0;
  };
  for (int k = 0; k < loopSampleCount; ++k) {
    ringShare[k] = s.ring[k].seen ? share(s.ring[k]) : 0;
    quietShare[k] = s.quiet[k].seen ? share(s.quiet[k]) : 1;
    if (s.ring[k].seen) scratch[ringCount++] = ringShare[k];
  }
  for (int i = 0; i < paperCount; ++i)
    if (keep[i]) spreadOf[paperKept++] = value[i] / r.paper.at(at[i]) - 1;
  const double ringLevel = medianOf(scratch, static_cast<std::size_t>(ringCount));
  for (int k = 0, n = 0; k < loopSampleCount; ++k)
    if (s.ring[k].seen) spreadOf[paperKept + n++] = ringShare[k] - ringLevel;
  double deviations[paperMost + loopSampleCount];
  const double ringSpread =
      robustSpread(spreadOf + paperKept, static_cast<std::size_t>(ringCount), 0, deviations);
  const double paperSpread =
      robustSpread(spreadOf, static_cast<std::size_t>(paperKept), 0, deviations);
  r.shade = ringLevel;
  r.contrast = (1 - ringLevel) * paperAtCentre;
  r.noise = std::max(ringSpread, paperSpread) * paperAtCentre;
  // A single point's noise is about twice a patch's.
  const double overNoise = look == Look::full ? contrastOverNoise : contrastOverNoise / 2;
  if (!(r.contrast >= fewestContrastLevels) || !(r.contrast >= overNoise * r.noise)) return r;
  r.readable = true;

  // Round the ring, each place with its ring and its quiet-zone reading:
  // wrong where the ring is not darker, or the paper beside it not
  // lighter, than halfway. A finger or a blob leaves its wrong places in
  // one compact stretch; noise and a pattern that is not the marker leave
  // them anywhere.
  const double mid = (1 + ringLevel) / 2;
  bool wrong[loopSampleCount];
  int seen = 0, wrongCount = 0;
  for (int k = 0; k < loopSampleCount; ++k) {
    wrong[k] = (s.ring[k].seen && ringShare[k] >= mid) || (s.quiet[k].seen && quietShare[k] <= mid);
    seen += s.ring[k].seen + s.quiet[k].seen;
    wrongCount += wrong[k];
  }
  int first = 0, span = 0;
  const int inRun = densestRun(wrong, loopSampleCount, longestHiddenRun, first, span);
  int scattered = wrongCount;
  if (inRun >= fewestHiddenPlaces && inRun * hiddenDensity[1] >= span * hiddenDensity[0]) {
    scattered -= inRun;
    r.hidden = static_cast<double>(span) / loopSampleCount;
    r.hiddenFirst = first, r.hiddenSpan = span;
  }
  const double right = 1.0 - static_cast<double>(scattered) / std::max(seen, 1);
  r.uniform = right * right * right * right;
  const double off = std::min(1.0, std::abs(ringLevel - markerDesign.ringShade) / shadeSpan);
  r.match = 1 - shadeCost * off;
  return r;
}

// The darkest of the points where the dot may lie beside corner k. On the
// paper it sits at (-1/8, -1/8) of the side beyond the corner; where the
// orientation sample reads it is half the corner pair's separation beyond
// the outer corner as measured on the image. Under perspective the two
// differ, but both lie on the line from the inner through the outer corner,
// so the points between them are read, a fraction of the dot's radius
// apart, each with four neighbours across it. `where` receives the darkest
// point.
bool readDot(const GreyImage &grey, const Homography &h, const Quad &outer, const Quad &inner,
             int k, double &value, Vec2 &where) {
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
      const double g = sampleGreyFine(grey, p.x, p.y);
      if (g < value) value = g, where = p;
      seen = true;
    }
  }
  return seen;
}

struct DotVerdict {
  int corner = -1;
  double score = 0;
};

// Whether the ring's hidden stretch reaches corner k: its places next to
// the corner (the last of side k - 1, the first of side k) lie in it.
bool cornerHidden(const RingReading &ring, int k) {
  for (const int place :
       {(loopSamplesPerSide * k + loopSampleCount - 1) % loopSampleCount, loopSamplesPerSide * k})
    if ((place - ring.hiddenFirst + loopSampleCount) % loopSampleCount < ring.hiddenSpan)
      return true;
  return false;
}

// One dot, beside exactly one corner, its darkness measured against the
// paper's light where it lies in units of the ring's contrast. A corner the
// ring's hidden stretch reaches is left out: an occluder may lie over its
// dot position (and it is never taken for the dot by elimination). Beside a
// marker near the border a dot position may fall outside the frame: when
// the positions inside show no dot and exactly one lies outside, the dot
// is taken to be there, with less confidence (of a marker whose dot's
// corner is cut by the border, the three other positions are what can be
// checked); a position outside beside a dot found inside costs a little
// confidence too.
// The darkest point of a disc of radius r blurred by a Gaussian of
// deviation b lies 1 - exp(-r^2 / 2b^2) of the way from the paper to the
// disc's ink; the ring, wider than the blur, keeps its contrast. A dot
// under heavy blur is judged against what the blur leaves of it, down to
// this share (a dot fainter than that is not told from the paper's noise).
constexpr double faintestBlurredDot = 0.4;

double blurredDotPeak(const Quad &outer, double blur) {
  if (!(blur > 0)) return 1.0;
  const double radius = markerDesign.dotRadius * meanSide(outer);
  const double peak = 1.0 - std::exp(-radius * radius / (2 * blur * blur));
  return std::clamp(peak, faintestBlurredDot, 1.0);
}

DotVerdict judgeDot(const GreyImage &grey, const Homography &h, const Quad &outer,
                    const Quad &inner, const RingReading &ring, double blur) {
  const double dotContrast = ring.contrast * blurredDotPeak(outer, blur);
  double darkness[4];
  bool seen[4];
  int unseen = -1, unseenCount = 0, covered = 0;
  for (int k = 0; k < 4; ++k) {
    double g = 0;
    Vec2 where;
    seen[k] = readDot(grey, h, outer, inner, k, g, where);
    darkness[k] = seen[k] ? (ring.paper.at(where) - g) / dotContrast : 0.0;
    if (!seen[k]) {
      unseen = k, ++unseenCount;
    } else if (cornerHidden(ring, k)) {
      // An occluder over the corner: its reading tells nothing either way.
      seen[k] = false, ++covered;
    }
  }
  if (unseenCount + covered == 4) return {};
  int best = -1;
  for (int k = 0; k < 4; ++k)
    if (seen[k] && (best < 0 || darkness[k] > darkness[best])) best = k;
  double others = -1e9;
  for (int k = 0; k < 4; ++k)
    if (seen[k] && k != best) others = std::max(others, darkness[k]);
  const double present = clamp01((darkness[best] - dotFaintest) / dotFullRise);
  const double limit = std::max(otherCornerDarkness, otherCornerShare * darkness[best]);
  const double absent = clamp01((limit - others) / otherCornerFall);
  if (present > 0 || unseenCount != 1 || covered > 0) {
    return {best, present * absent * (unseenCount + covered > 0 ? dotPartlyUnseen : 1.0)};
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

}  // namespace

bool mayBeMarker(const GreyImage &grey, const Quad &outer, double *hiddenShare) {
  const RingReading r = readRing(grey, unitSquareTo(outer), Look::rough);
  if (hiddenShare) *hiddenShare = r.hidden;
  return r.readable && r.uniform >= roughUniformity && r.hidden <= mostHiddenShare;
}

MarkerCheck checkMarker(const GreyImage &grey, const Quad &outer, const Quad &inner) {
  MarkerCheck result;
  const Homography h = unitSquareTo(outer);
  const RingReading r = readRing(grey, h, Look::full);
  if (!r.readable || r.hidden > mostHiddenShare) return result;
  const double blur = measureEdgeBlur(grey, outer);
  const DotVerdict dot = judgeDot(grey, h, outer, inner, r, blur);
  // Noise moves the inner outline's edge points in proportion to the noise
  // over the contrast: in dim light the inner outline may lie further off.
  const double noiseShare = r.noise / r.contrast;
  const double mismatchLimit =
      innerMismatchLimit * std::min(1.0 + noisyMismatchGrowth * noiseShare, mostMismatchGrowth);
  const double geometry = clamp01(1.0 - innerMismatch(h, outer, inner) / mismatchLimit);
  result.dotCorner = dot.corner;
  // The inside can only lower the score: without a dot or the inner outline
  // where it belongs there is nothing left to read it for.
  const double outside = r.uniform * (1 - r.hidden) * std::min({r.match, dot.score, geometry});
  if (dot.corner < 0 || !(outside > 0)) return result;
  // The cells, in the marker's own square from the dot's corner, through
  // the inner outline: it lies nearer to them than the outer one.
  Quad innerFromDot;
  for (int i = 0; i < 4; ++i) innerFromDot.corner[i] = inner.corner[(i + dot.corner) & 3];
  const double t = markerDesign.ringWidth;
  const IdCells cells = readIdCells(grey, squareThroughInner(innerFromDot, t), markerDesign,
                                    {r.paper.base, r.paper.perX, r.paper.perY}, 1 - r.shade, blur);
  result.id = cells.id;
  result.cells = {cells.reading.id, static_cast<float>(cells.cellPixels), static_cast<float>(blur)};
  result.score = std::min(outside, r.uniform * (1 - r.hidden) * cells.agreement);
  return result;
}

}  // namespace ostrel
