#include "detect/quad_from_sides.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

// Groups tried as sides: the longest ones, none shorter than this many
// pixels or this share of the longest.
constexpr int mostGroups = 9;
constexpr double shortestSide = 5.0;
constexpr double shortestShare = 0.12;
// Two stretches continue one line when they are parallel within about 8
// degrees and each one's ends lie within the tolerance of the other's line.
constexpr double sameLineCosine = 0.99;
// Neighbouring sides turn by at least this sine (about 25 degrees, as
// isUsableQuad's corners).
constexpr double leastTurn = 0.42;
// A group taken for a side may run this part of the side past its corners.
constexpr double overshoot = 0.1;
// Of each side, this part must lie in the frame, and of that part this
// share must be seen along the outline; of all four sides' parts in the
// frame, this share. An occluder over 15 % of the ring hides far less of
// the outline than the rest allows; a shape with a large bite is no
// quadrilateral.
constexpr double leastSideInFrame = 0.12;
constexpr double leastSideSupport = 0.3;
constexpr double leastSupport = 0.75;

Vec2 at(const std::vector<OutlinePixel> &outline, int i) {
  const OutlinePixel &p = outline[static_cast<std::size_t>(i)];
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// The line through the pixels of the group's stretches by total least
// squares (each stretch's ends left out: blur rounds the corners), from
// where it passes the group's first end to where it passes its last. `work`
// grows by the pixels visited.
bool groupLine(const std::vector<OutlinePixel> &outline, const std::vector<Stretch> &stretches,
               int group, Vec2 &a, Vec2 &b, std::int64_t &work) {
  const int n = static_cast<int>(outline.size());
  double count = 0, sx = 0, sy = 0, xx = 0, xy = 0, yy = 0;
  const Vec2 origin = at(outline, stretches[0].first);
  double lo = 1e300, hi = -1e300;
  for (const Stretch &s : stretches) {
    if (s.group != group) continue;
    const int pixels = (s.last - s.first + n) % n + 1, trim = pixels / 10;
    for (int k = trim; k < pixels - trim; ++k) {
      const Vec2 p = at(outline, (s.first + k) % n) - origin;
      sx += p.x, sy += p.y, xx += p.x * p.x, xy += p.x * p.y, yy += p.y * p.y, count += 1;
    }
    work += pixels;
  }
  if (count < 2) return false;
  const Vec2 c{sx / count, sy / count};
  xx -= count * c.x * c.x, xy -= count * c.x * c.y, yy -= count * c.y * c.y;
  const double half = (xx - yy) / 2;
  const double larger = (xx + yy) / 2 + std::sqrt(half * half + xy * xy);
  const Vec2 d1{xy, larger - xx}, d2{larger - yy, xy};
  Vec2 d = dot(d1, d1) > dot(d2, d2) ? d1 : d2;
  if (!(length(d) > 0)) return false;
  d = (1.0 / length(d)) * d;
  for (const Stretch &s : stretches) {
    if (s.group != group) continue;
    if (dot(d, s.b - s.a) < 0) d = -1.0 * d;  // along the outline's way round
    lo = std::min(lo, dot(s.a - origin - c, d));
    hi = std::max(hi, dot(s.b - origin - c, d));
  }
  a = origin + c + lo * d, b = origin + c + hi * d;
  return true;
}

// The stretch's chord between its end pixels, which lie on the outline
// within the tolerance of its line, and whether it runs along the frame's
// border (both ends on it, the same side of the frame).
void chordOf(const std::vector<OutlinePixel> &outline, int width, int height, Stretch &s) {
  const OutlinePixel &p = outline[static_cast<std::size_t>(s.first)];
  const OutlinePixel &q = outline[static_cast<std::size_t>(s.last)];
  s.a = at(outline, s.first), s.b = at(outline, s.last);
  s.length = length(s.b - s.a);
  s.direction = s.length > 0 ? (1.0 / s.length) * (s.b - s.a) : Vec2{1, 0};
  s.onBorder = (p.x <= 0 && q.x <= 0) || (p.y <= 0 && q.y <= 0) ||
               (p.x >= width - 1 && q.x >= width - 1) || (p.y >= height - 1 && q.y >= height - 1);
}

bool sameLine(const Stretch &s, const Stretch &r, double tolerance) {
  if (!(s.length >= 1) || !(r.length >= 1) || dot(s.direction, r.direction) <= sameLineCosine)
    return false;
  return std::abs(cross(s.direction, r.a - s.a)) <= tolerance &&
         std::abs(cross(s.direction, r.b - s.a)) <= tolerance &&
         std::abs(cross(r.direction, s.a - r.a)) <= tolerance &&
         std::abs(cross(r.direction, s.b - r.a)) <= tolerance;
}

bool crossing(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1, Vec2 &out) {
  const Vec2 da = a1 - a0, db = b1 - b0;
  const double denominator = cross(da, db);
  if (!(std::abs(denominator) > 1e-9 * length(da) * length(db))) return false;
  out = a0 + (cross(b0 - a0, db) / denominator) * da;
  return true;
}

// The length of segment p -> q inside the frame.
double insideLength(Vec2 p, Vec2 q, int width, int height) {
  return shareInsideFrame(p, q, width, height, 0.0) * length(q - p);
}

// Of the group's stretches, the length lying along side p -> q between its
// corners.
double supportAlong(const std::vector<Stretch> &stretches, int group, Vec2 p, Vec2 q) {
  const double side = length(q - p);
  const Vec2 u = (1.0 / side) * (q - p);
  double along = 0;
  for (const Stretch &s : stretches) {
    if (s.group != group) continue;
    const double ta = std::clamp(dot(s.a - p, u), 0.0, side);
    const double tb = std::clamp(dot(s.b - p, u), 0.0, side);
    along += std::max(0.0, tb - ta);
  }
  return along;
}

}  // namespace

bool fitQuadFromSides(const std::vector<OutlinePixel> &outline, const QuadFitScratch &polygon,
                      int width, int height, SidesScratch &scratch, Quad &quad, int &hiddenSide,
                      std::int64_t &work) {
  hiddenSide = -1;
  const int n = static_cast<int>(outline.size());
  if (n < 16) return false;
  const double diagonal = polygon.diagonal;
  const std::vector<int> &vertices = polygon.vertices;
  const int count = static_cast<int>(vertices.size());
  if (count < 4) return false;
  const double tolerance = std::max(outlineTolerance.pixels, outlineTolerance.share * diagonal);

  // The stretches, neighbours that continue one line joined (a side bent
  // by a pixel or two, split where the tolerance was just passed).
  std::vector<Stretch> &stretches = scratch.stretches;
  stretches.clear();
  for (int i = 0; i < count; ++i) {
    Stretch s;
    s.first = vertices[static_cast<std::size_t>(i)];
    s.last = vertices[static_cast<std::size_t>((i + 1) % count)];
    chordOf(outline, width, height, s);
    if (!stretches.empty()) {
      Stretch &previous = stretches.back();
      if (previous.onBorder == s.onBorder && sameLine(previous, s, tolerance)) {
        previous.last = s.last;
        chordOf(outline, width, height, previous);
        continue;
      }
    }
    stretches.push_back(s);
  }

  // Groups: stretches of one line wherever they lie along the outline (a
  // side an occluder splits in two). Each group's line runs through its
  // longest stretch, from the group's first end to its last along it.
  std::vector<SideGroup> &groups = scratch.groups;
  groups.clear();
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) {
    Stretch &s = stretches[static_cast<std::size_t>(i)];
    if (s.length < shortestSide) continue;
    for (int g = 0; g < static_cast<int>(groups.size()) && s.group < 0; ++g) {
      const Stretch &r =
          stretches[static_cast<std::size_t>(groups[static_cast<std::size_t>(g)].firstStretch)];
      if (r.onBorder == s.onBorder && sameLine(r, s, tolerance)) s.group = g;
    }
    if (s.group < 0) {
      s.group = static_cast<int>(groups.size());
      SideGroup g;
      g.firstStretch = g.longestStretch = i;
      g.onBorder = s.onBorder;
      groups.push_back(g);
    }
  }
  for (int i = 0; i < static_cast<int>(stretches.size()); ++i) {
    const Stretch &st = stretches[static_cast<std::size_t>(i)];
    if (st.group < 0) continue;
    SideGroup &group = groups[static_cast<std::size_t>(st.group)];
    if (st.length > stretches[static_cast<std::size_t>(group.longestStretch)].length)
      group.longestStretch = i;
  }
  for (SideGroup &group : groups) group.lo = 0, group.hi = 0;
  for (const Stretch &st : stretches) {
    if (st.group < 0) continue;
    SideGroup &group = groups[static_cast<std::size_t>(st.group)];
    const Stretch &longest = stretches[static_cast<std::size_t>(group.longestStretch)];
    group.length += st.length;
    group.lo = std::min(group.lo, dot(st.a - longest.a, longest.direction));
    group.hi = std::max(group.hi, dot(st.b - longest.a, longest.direction));
  }
  for (SideGroup &group : groups) {
    const Stretch &longest = stretches[static_cast<std::size_t>(group.longestStretch)];
    group.a = longest.a + group.lo * longest.direction;
    group.b = longest.a + group.hi * longest.direction;
  }

  // The candidates: the longest groups off the border, and the longest
  // along it (which may stand for a side the border hides), in outline order.
  double longest = 0;
  for (const SideGroup &g : groups)
    if (!g.onBorder) longest = std::max(longest, g.length);
  int pick[mostGroups + 1];
  int picked = 0, border = -1;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
    const SideGroup &group = groups[static_cast<std::size_t>(g)];
    if (group.onBorder) {
      if (border < 0 || group.length > groups[static_cast<std::size_t>(border)].length) border = g;
      continue;
    }
    if (group.length < shortestShare * longest) continue;
    if (picked < mostGroups) {
      pick[picked++] = g;
      continue;
    }
    int shortest = 0;
    for (int k = 1; k < picked; ++k)
      if (groups[static_cast<std::size_t>(pick[k])].length <
          groups[static_cast<std::size_t>(pick[shortest])].length)
        shortest = k;
    if (group.length > groups[static_cast<std::size_t>(pick[shortest])].length) {
      for (int k = shortest; k + 1 < picked; ++k) pick[k] = pick[k + 1];
      pick[picked - 1] = g;
    }
  }
  if (border >= 0) {
    int k = picked++;
    while (k > 0 && pick[k - 1] > border) pick[k] = pick[k - 1], --k;
    pick[k] = border;
  }
  if (picked < 4) return false;

  double bestSupport = 0;
  int bestHidden = -1, bestSides[4] = {};
  Quad best;
  const Vec2 origin = at(outline, 0);
  // Each side turns clockwise from the one before by more than a sliver's
  // angle, as the corners of a usable quadrilateral do: most combinations
  // fail that at once.
  Vec2 direction[mostGroups + 1];
  for (int i = 0; i < picked; ++i) {
    const SideGroup &g = groups[static_cast<std::size_t>(pick[i])];
    direction[i] = (1.0 / std::max(length(g.b - g.a), 1e-9)) * (g.b - g.a);
  }
  auto turns = [&](int from, int to) { return cross(direction[from], direction[to]) > leastTurn; };
  for (int i = 0; i < picked; ++i)
    for (int j = i + 1; j < picked; ++j) {
      if (!turns(i, j)) continue;
      for (int k = j + 1; k < picked; ++k) {
        if (!turns(j, k)) continue;
        for (int l = k + 1; l < picked; ++l) {
          if (!turns(k, l) || !turns(l, i)) continue;
          const int chosen[4] = {pick[i], pick[j], pick[k], pick[l]};
          const SideGroup *side[4];
          int hidden = -1;
          for (int m = 0; m < 4; ++m) {
            side[m] = &groups[static_cast<std::size_t>(chosen[m])];
            if (side[m]->onBorder) hidden = m;
          }
          work += 16;
          Quad q;
          bool ok = true;
          // Corner m starts side m: where side m - 1 meets side m.
          for (int m = 0; m < 4 && ok; ++m)
            ok = crossing(side[(m + 3) & 3]->a, side[(m + 3) & 3]->b, side[m]->a, side[m]->b,
                          q.corner[m]);
          double support = 0, inside = 0;
          for (int m = 0; m < 4 && ok; ++m) {
            const Vec2 p = q.corner[m], r = q.corner[(m + 1) & 3];
            const double sideLength = length(r - p);
            // Convex, clockwise (as the trace runs), no corner far out.
            ok = sideLength >= shortestSide && cross(r - p, q.corner[(m + 2) & 3] - r) > 0 &&
                 length(p - origin) < 2 * diagonal;
            if (!ok) break;
            // The group taken for the side lies along it, not beyond its corners.
            const Vec2 u = (1.0 / sideLength) * (r - p);
            ok = dot(side[m]->a - p, u) > -overshoot * sideLength &&
                 dot(side[m]->b - p, u) < (1 + overshoot) * sideLength;
            if (!ok || m == hidden) continue;
            const double seen = insideLength(p, r, width, height);
            const double along = std::min(supportAlong(stretches, chosen[m], p, r), seen);
            ok = seen >= leastSideInFrame * sideLength && along >= leastSideSupport * seen;
            support += along, inside += seen;
          }
          if (!ok || support < leastSupport * inside || support <= bestSupport) continue;
          bestSupport = support, bestHidden = hidden, best = q;
          std::copy(chosen, chosen + 4, bestSides);
        }
      }
    }
  if (!(bestSupport > 0)) return false;
  // The chosen sides' lines through their pixels, and the corners where they meet.
  Vec2 from[4], to[4];
  for (int m = 0; m < 4; ++m) {
    from[m] = groups[static_cast<std::size_t>(bestSides[m])].a;
    to[m] = groups[static_cast<std::size_t>(bestSides[m])].b;
    if (m != bestHidden && !groupLine(outline, stretches, bestSides[m], from[m], to[m], work))
      return false;
  }
  for (int m = 0; m < 4; ++m)
    if (!crossing(from[(m + 3) & 3], to[(m + 3) & 3], from[m], to[m], best.corner[m])) return false;
  // The trace runs clockwise on the image; the corners are wanted the other
  // way, which numbers the sides the other way round too.
  quad = best;
  std::swap(quad.corner[1], quad.corner[3]);
  hiddenSide = bestHidden < 0 ? -1 : 3 - bestHidden;
  return isUsableQuad(quad, 3.0);
}

}  // namespace ostrel
