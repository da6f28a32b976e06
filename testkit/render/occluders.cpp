// Fingers, thumbs and blobs in front of the marker, and their placement to
// cover a chosen share of its ring.
#include "occluders.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ostrel::render {

namespace {

struct Nearest {
  double distance;  // to the segment
  double along;     // 0 at base, 1 at tip
};

Nearest nearestOnSegment(PointF a, PointF b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // A segment of no length counts as its point a, which avoids dividing by zero.
  double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return {std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)), t};
}

// Skin tones under white light (paper at 255), light to dark.
constexpr Colour skinTones[] = {
    {232, 192, 166}, {218, 168, 138}, {196, 142, 112}, {160, 108, 80}, {112, 74, 54}};

struct RingSample {
  PointF image;
  double area;  // image area per plane area, for the image share
};

// Takes the midpoints of an n x n grid over the unit square and drops those in the inner square.
// With n = 4 and ringWidth 0.25, 4 of 16 go and 12 stay, matching the ring's area of 0.75. From
// ringWidth 0.5 up, none is dropped.
std::vector<RingSample> ringSamples(const MarkerOutline &m, const QuadMap &map, int n) {
  std::vector<RingSample> out;
  const double t = m.ringWidth;
  for (int j = 0; j < n; ++j) {
    const double v = (j + 0.5) / n;
    for (int i = 0; i < n; ++i) {
      const double u = (i + 0.5) / n;
      if (u > t && u < 1 - t && v > t && v < 1 - t) continue;
      out.push_back({map.image(u, v), map.areaScale(u, v)});
    }
  }
  return out;
}

RingCover cover(const Occluder &o, const std::vector<RingSample> &samples) {
  double area = 0.0, coveredArea = 0.0;
  std::size_t covered = 0;
  for (const RingSample &s : samples) {
    area += s.area;
    // Distance 0 is where coverage() gives one half, so a sample counts as covered up to the
    // middle of the soft edge.
    if (o.signedDistance(s.image.x, s.image.y) <= 0.0) ++covered, coveredArea += s.area;
  }
  if (samples.empty()) return {};
  // The first share counts samples equally, as areas on the marker's plane; the second weighs each
  // by its image area, so under perspective the nearer parts count for more.
  return {static_cast<double>(covered) / samples.size(), coveredArea / area};
}

double meanSide(const std::array<PointF, 4> &c) {
  double sum = 0.0;
  for (int i = 0; i < 4; ++i)
    sum += std::hypot(c[(i + 1) % 4].x - c[i].x, c[(i + 1) % 4].y - c[i].y);
  return sum / 4;
}

Colour jittered(Colour c, double by, Random &random) {
  auto j = [&](double v) { return std::clamp(v + random.uniform(-by, by), 0.0, 255.0); };
  return {j(c.r), j(c.g), j(c.b)};
}

// A finger or thumb of random width, entry and direction, without its depth.
Occluder randomCapsule(OccluderKind kind, const QuadMap &map, double side, Random &random,
                       PointF &entry, PointF &direction) {
  Occluder o;
  o.kind = kind;
  const bool thumb = kind == OccluderKind::thumb;
  o.radius = side * (thumb ? random.uniform(0.13, 0.20) : random.uniform(0.07, 0.12));
  // Each draw advances the caller's generator, so adding or reordering draws changes everything
  // drawn after them.
  o.colour = jittered(skinTones[random.next() % std::size(skinTones)], 8.0, random);
  o.shading = random.uniform(0.25, 0.45);
  o.softness = random.uniform(0.8, 2.0);
  // A point on one side of the square, and the direction into it.
  static constexpr double ends[4][4] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 0, 0, 0}};
  const auto &e = ends[random.next() % 4];
  const double s = random.uniform(0.0, 1.0);
  const double u = e[0] + s * (e[2] - e[0]), v = e[1] + s * (e[3] - e[1]);
  entry = map.image(u, v);
  const PointF centre = map.image(0.5, 0.5);
  // The inward normal of the side in the image, turned by up to 65 degrees.
  const PointF a = map.image(e[0], e[1]), b = map.image(e[2], e[3]);
  double nx = -(b.y - a.y), ny = b.x - a.x;
  // The corners may run either way round in the image, so the normal's sign is settled by the
  // centre: it must point from the entry toward it.
  if (nx * (centre.x - entry.x) + ny * (centre.y - entry.y) < 0) nx = -nx, ny = -ny;
  const double turn = random.uniform(-65.0, 65.0) * std::numbers::pi / 180.0;
  const double len = std::hypot(nx, ny);
  direction = {(nx * std::cos(turn) - ny * std::sin(turn)) / len,
               (nx * std::sin(turn) + ny * std::cos(turn)) / len};
  // Starts the capsule three mean sides back. Even turned by 65 degrees that is 3 cos 65 = 1.27
  // sides behind the entry side's line, which keeps the rounded base end off the marker. The tip
  // is left for the caller to set.
  o.base = {entry.x - 3 * side * direction.x, entry.y - 3 * side * direction.y};
  return o;
}

Occluder randomBlob(const MarkerOutline &m, const QuadMap &map, Random &random) {
  Occluder o;
  o.kind = OccluderKind::blob;
  // The centre on the ring, evenly over its area.
  double u = 0, v = 0;
  const double t = m.ringWidth;
  // Draws again until the point falls outside the inner square, which keeps the density even over
  // the ring. The radii are left for the caller to set.
  do {
    u = random.uniform(0.0, 1.0), v = random.uniform(0.0, 1.0);
  } while (u > t && u < 1 - t && v > t && v < 1 - t);
  o.centre = map.image(u, v);
  o.angle = random.uniform(0.0, std::numbers::pi);
  if (random.uniform() < 0.5) {
    const double g = random.uniform(0.0, 60.0);
    o.colour = jittered({g, g, g}, 10.0, random);
  } else {
    o.colour = {random.uniform(0, 255), random.uniform(0, 255), random.uniform(0, 255)};
  }
  o.softness = random.uniform(0.5, 1.0);
  return o;
}

// The largest of `sizes` in [lo, hi] whose covered share stays at or below
// `share`, by bisection (the share grows with the size).
template <class Resize>
double bisect(double lo, double hi, double share, const std::vector<RingSample> &samples,
              Occluder &o, const Resize &resize) {
  // Each round halves the interval, so 24 of them narrow 80 px to about 5e-6 px. lo itself is
  // never tested: where even the smallest size covers too much, the result stays there and
  // placeOccluder rejects it by its tolerance.
  for (int i = 0; i < 24; ++i) {
    const double mid = 0.5 * (lo + hi);
    resize(o, mid);
    (cover(o, samples).planeShare <= share ? lo : hi) = mid;
  }
  // The last size tried may have been one that covered too much, so the occluder is set back to
  // the one accepted.
  resize(o, lo);
  return lo;
}

}  // namespace

const char *occluderName(OccluderKind kind) {
  switch (kind) {
    case OccluderKind::finger:
      return "finger";
    case OccluderKind::thumb:
      return "thumb";
    case OccluderKind::blob:
      return "blob";
  }
  return "?";
}

// Negative inside. It is exact for a finger or thumb; for a blob it is the first-order distance
// (rho - 1) / |grad rho|, exact on a circle: radius 10 at distance 15 gives rho = 1.5, gradient =
// 0.15 and 0.5 * 1.5 / 0.15 = 5.
double Occluder::signedDistance(double x, double y) const {
  if (kind != OccluderKind::blob) return nearestOnSegment(base, tip, x, y).distance - radius;
  const double dx = x - centre.x, dy = y - centre.y;
  const double c = std::cos(angle), s = std::sin(angle);
  const double a = dx * c + dy * s, b = -dx * s + dy * c;
  const double rho = std::hypot(a / rx, b / ry);
  const double gradient = std::hypot(a / (rx * rx), b / (ry * ry));
  // At the centre both rho and gradient vanish, so the quotient is replaced by its depth along the
  // shorter axis.
  if (gradient < 1e-12) return -std::min(rx, ry);
  return (rho - 1.0) * rho / gradient;
}

double Occluder::coverage(double x, double y) const {
  const double soft = std::max(softness, 1e-6);
  // A ramp as wide as the softness, centred on the outline: with softness 2, distances -1, 0 and 1
  // give 1, 0.5 and 0.
  return std::clamp(0.5 - signedDistance(x, y) / soft, 0.0, 1.0);
}

Colour Occluder::colourAt(double x, double y) const {
  if (kind == OccluderKind::blob || radius <= 0.0) return colour;
  const Nearest n = nearestOnSegment(base, tip, x, y);
  // The soft edge reaches beyond the radius, where an uncapped q would put a negative number under
  // the root below. With shading 0.4, q = 0.6 gives 1 - 0.4 * 0.2 = 0.92 and the rim 0.6.
  const double q = std::min(n.distance / radius, 1.0);
  // A cylinder lit from the front: brightness follows the surface's slope;
  // the hand's shadow darkens the finger a little toward its base.
  const double f = (1.0 - shading * (1.0 - std::sqrt(1.0 - q * q))) * (0.9 + 0.1 * n.along);
  return {colour.r * f, colour.g * f, colour.b * f};
}

Colour Occluder::over(Colour below, double x, double y) const {
  const double a = coverage(x, y);
  if (a <= 0.0) return below;
  const Colour c = colourAt(x, y);
  return {below.r + a * (c.r - below.r), below.g + a * (c.g - below.g),
          below.b + a * (c.b - below.b)};
}

RingCover ringCover(const Occluder &o, const MarkerOutline &m, int samplesPerSide) {
  return cover(o, ringSamples(m, quadMap(m.corners), samplesPerSide));
}

unsigned coveredCorners(const Occluder &o, const MarkerOutline &m, double clearance) {
  unsigned bits = 0;
  for (int i = 0; i < 4; ++i) {
    // Bit i stands for corner i. A positive clearance also marks corners that are merely near the
    // occluder.
    if (o.signedDistance(m.corners[i].x, m.corners[i].y) < clearance) bits |= 1u << i;
  }
  return bits;
}

double dotClearance(const Occluder &o, const MarkerOutline &m) {
  const QuadMap map = quadMap(m.corners);
  const PointF centre = map.image(m.dot.x, m.dot.y);
  double reach = 0.0;
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * std::numbers::pi * k / 16;
    const PointF p =
        map.image(m.dot.x + m.dotRadius * std::cos(a), m.dot.y + m.dotRadius * std::sin(a));
    // Perspective makes the dot's image uneven, so its farthest sampled rim point serves as the
    // radius of a circle around it. The result is negative where the occluder overlaps that
    // circle.
    reach = std::max(reach, std::hypot(p.x - centre.x, p.y - centre.y));
  }
  return o.signedDistance(centre.x, centre.y) - reach;
}

// Draws random occluders, sizes each to the wanted share, and returns the first that passes the
// checks on share, dot and corners.
std::optional<PlacedOccluder> placeOccluder(OccluderKind kind, double share, const MarkerOutline &m,
                                            Random &random) {
  const QuadMap map = quadMap(m.corners);
  const double side = meanSide(m.corners);
  const std::vector<RingSample> coarse = ringSamples(m, map, 120);
  // The floor of 0.003 holds up to a share of 0.06; a share of 0.2 may be missed by 0.01.
  const double tolerance = std::max(0.003, 0.05 * share);
  for (int attempt = 0; attempt < 400; ++attempt) {
    Occluder o;
    if (kind == OccluderKind::blob) {
      o = randomBlob(m, map, random);
      const double ratio = random.uniform(0.5, 1.0);
      // The floor of 1e-6 inside keeps both radii above zero, since signedDistance divides by
      // them.
      bisect(0.0, 0.8 * side, share, coarse, o, [ratio](Occluder &b, double size) {
        b.rx = std::max(size, 1e-6), b.ry = std::max(ratio * size, 1e-6);
      });
    } else {
      PointF entry, dir;
      o = randomCapsule(kind, map, side, random, entry, dir);
      // At depth -radius the round tip just touches the entry point from outside, so the search
      // begins with little or no cover.
      bisect(-o.radius, 1.6 * side, share, coarse, o, [entry, dir](Occluder &f, double depth) {
        f.tip = {entry.x + depth * dir.x, entry.y + depth * dir.y};
      });
    }
    // The bisection runs on the coarse samples for speed; the share accepted and reported is
    // measured anew on 300 x 300.
    PlacedOccluder placed{o, cover(o, ringSamples(m, map, 300)), -1};
    if (std::abs(placed.cover.planeShare - share) > tolerance) continue;
    if (dotClearance(o, m) < 2.0 + side / 20) continue;
    // The soft edge ends softness / 2 outside the outline, so this margin also counts corners just
    // beyond it.
    const unsigned reached = coveredCorners(o, m, o.softness + 1.5);
    // Clearing the lowest set bit leaves something only if two or more are set: 0101 & 0100 = 0100
    // is rejected, 0100 & 0011 = 0 passes, and so does 0.
    if (reached & (reached - 1)) continue;  // more than one corner
    for (int i = 0; i < 4; ++i) {
      if (reached == 1u << i) placed.hiddenCorner = i;
    }
    return placed;
  }
  return std::nullopt;
}

}  // namespace ostrel::render
