#include "detect/quad_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrel {

namespace {

// Vertices the simplification may reach before the shape is given up: four
// corners and a few more from rounded corners and bent sides.
constexpr std::size_t maxVertices = 8;

Vec2 at(const std::vector<OutlinePixel> &outline, int i) {
  const OutlinePixel &p = outline[static_cast<std::size_t>(i)];
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Outline pixels are whole numbers, so squared distances and cross
// products are exact in 64-bit integers, and comparing those picks the same
// pixels as comparing the distances would.
int farthestFrom(const std::vector<OutlinePixel> &outline, OutlinePixel p) {
  int best = 0;
  std::int64_t bestDistance = -1;
  for (int i = 0; i < static_cast<int>(outline.size()); ++i) {
    const std::int64_t dx = outline[static_cast<std::size_t>(i)].x - p.x;
    const std::int64_t dy = outline[static_cast<std::size_t>(i)].y - p.y;
    if (dx * dx + dy * dy > bestDistance) bestDistance = dx * dx + dy * dy, best = i;
  }
  return best;
}

// The pixel of the chain a -> b (indices wrapping round the outline) farthest
// from the chord; its distance in `distance`.
int farthestFromChord(const std::vector<OutlinePixel> &outline, int a, int b, double &distance) {
  const int n = static_cast<int>(outline.size());
  const OutlinePixel pa = outline[static_cast<std::size_t>(a)];
  const OutlinePixel pb = outline[static_cast<std::size_t>(b)];
  const std::int64_t cx = pb.x - pa.x, cy = pb.y - pa.y;
  const double chordLength = std::max(length(Vec2{double(cx), double(cy)}), 1e-9);
  std::int64_t farthest = -1;
  int best = -1;
  auto scan = [&](int from, int to) {  // indices from..to - 1
    for (int i = from; i < to; ++i) {
      const OutlinePixel &p = outline[static_cast<std::size_t>(i)];
      const std::int64_t c = cx * (p.y - pa.y) - cy * (p.x - pa.x);
      const std::int64_t d = c < 0 ? -c : c;
      if (d > farthest) farthest = d, best = i;
    }
  };
  if (a + 1 <= b) {
    scan(a + 1, b);
  } else {
    scan(a + 1, n);
    scan(0, b);
  }
  distance = best < 0 ? -1 : static_cast<double>(farthest) / chordLength;
  return best;
}

// Signed area, negative for counter-clockwise on the image (y down).
double signedArea(const Quad &q) {
  double s = 0;
  for (int i = 0; i < 4; ++i) s += cross(q.corner[i], q.corner[(i + 1) % 4]);
  return s / 2;
}

// Of more than four vertices, the four that span the largest quadrilateral,
// provided every other vertex lies near its outline. Blur rounds corners
// and tile seams bend sides by a pixel or two; both leave extra vertices
// close to the quadrilateral, while a pentagon's fifth corner lies far off.
bool chooseFour(Vec2 *corners, int count, double tolerance) {
  double best = -1;
  int pick[4] = {0, 1, 2, 3};
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b)
      for (int c = b + 1; c < count; ++c)
        for (int d = c + 1; d < count; ++d) {
          const Quad q{{corners[a], corners[b], corners[c], corners[d]}};
          const double area = std::abs(signedArea(q));
          if (area > best) best = area, pick[0] = a, pick[1] = b, pick[2] = c, pick[3] = d;
        }
  const Vec2 chosen[4] = {corners[pick[0]], corners[pick[1]], corners[pick[2]], corners[pick[3]]};
  for (int i = 0; i < count; ++i) {
    double nearest = 1e300;
    for (int k = 0; k < 4; ++k)
      nearest = std::min(nearest, distanceToSegment(corners[i], chosen[k], chosen[(k + 1) & 3]));
    if (nearest > tolerance) return false;
  }
  for (int k = 0; k < 4; ++k) corners[k] = chosen[k];
  return true;
}

}  // namespace

bool simplifyOutline(const std::vector<OutlinePixel> &outline, Tolerance tolerance,
                     std::size_t mostVertices, QuadFitScratch &scratch, std::int64_t &visited) {
  const int n = static_cast<int>(outline.size());
  scratch.vertices.clear();
  if (n < 8) return false;
  const int a = farthestFrom(outline, outline[0]);
  const int b = farthestFrom(outline, outline[static_cast<std::size_t>(a)]);
  visited += 2 * n;
  if (a == b) return false;
  scratch.diagonal = length(at(outline, b) - at(outline, a));
  const double limit = std::max(tolerance.pixels, tolerance.share * scratch.diagonal);
  scratch.pending.clear();
  scratch.vertices.push_back(a);
  scratch.vertices.push_back(b);
  scratch.pending.push_back(a), scratch.pending.push_back(b);
  scratch.pending.push_back(b), scratch.pending.push_back(a);
  while (!scratch.pending.empty()) {
    const int to = scratch.pending.back();
    scratch.pending.pop_back();
    const int from = scratch.pending.back();
    scratch.pending.pop_back();
    double distance = 0;
    const int split = farthestFromChord(outline, from, to, distance);
    visited += (to - from + n) % n;
    if (split < 0 || distance <= limit) continue;
    scratch.vertices.push_back(split);
    if (scratch.vertices.size() > mostVertices) return false;
    scratch.pending.push_back(from), scratch.pending.push_back(split);
    scratch.pending.push_back(split), scratch.pending.push_back(to);
  }
  std::sort(scratch.vertices.begin(), scratch.vertices.end());
  return true;
}

bool quadFromPolygon(const std::vector<OutlinePixel> &outline, const QuadFitScratch &polygon,
                     Quad &quad) {
  const int count = static_cast<int>(polygon.vertices.size());
  if (count < 4 || count > static_cast<int>(maxVertices)) return false;
  const double limit = std::max(outlineTolerance.pixels, outlineTolerance.share * polygon.diagonal);
  Vec2 corners[maxVertices];
  for (int i = 0; i < count; ++i)
    corners[i] = at(outline, polygon.vertices[static_cast<std::size_t>(i)]);
  if (count > 4 && !chooseFour(corners, count, 2 * limit)) return false;
  for (int i = 0; i < 4; ++i) quad.corner[i] = corners[i];
  // The trace runs clockwise on the image; the corners are wanted the other way.
  if (signedArea(quad) > 0) std::swap(quad.corner[1], quad.corner[3]);
  return isUsableQuad(quad, 3.0);
}

bool fitQuad(const std::vector<OutlinePixel> &outline, QuadFitScratch &scratch, Quad &quad) {
  std::int64_t visited = 0;
  return simplifyOutline(outline, outlineTolerance, maxVertices, scratch, visited) &&
         quadFromPolygon(outline, scratch, quad);
}

bool isUsableQuad(const Quad &quad, double minSide) {
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = quad.corner[i], q = quad.corner[(i + 1) & 3], r = quad.corner[(i + 2) & 3];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const Vec2 u = q - p, v = r - q;
    const double lu = length(u), lv = length(v);
    if (!(lu >= minSide) || !(lv >= minSide)) return false;
    // Counter-clockwise on the image means every turn has a negative cross
    // value; an angle under about 25 degrees is a sliver, not a square in
    // perspective.
    const double sine = cross(u, v) / (lu * lv);
    if (!(sine < -0.42)) return false;
  }
  return true;
}

}  // namespace ostrel
