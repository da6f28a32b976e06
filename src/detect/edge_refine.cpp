#include "detect/edge_refine.h"

#include <algorithm>
#include <cmath>

#include "detect/grey_sample.h"
#include "detect/quad_fit.h"

namespace ostrel {

namespace {

constexpr double profileStep = 0.5;    // pixels between profile samples
constexpr double cornerMargin = 0.12;  // part of each side left out at either end:
                                       // corners are rounded, and the dot lies beyond one
constexpr double minimumStep = 6.0;    // grey levels between the profile's two ends
constexpr int minimumHalf = 4;         // profile samples kept on either side near the border
// Work units per grey sample: an interpolated sample costs about as much
// time as eight pixels of the frame's passes.
constexpr std::int64_t samplingCost = 8;

struct Line {
  Vec2 point, direction;  // direction of unit length
};

// The edge across the profile starting at `origin` and running along
// `normal` (grey growing along it), or false.
bool edgeAcross(const GreyImage &grey, Vec2 origin, Vec2 normal, double reach, EdgeScratch &scratch,
                Vec2 &edge, std::int64_t &work) {
  std::vector<double> &v = scratch.profile;
  const int half = static_cast<int>(std::ceil(reach / profileStep));
  // Near the frame's border the profile is cut to the part inside, as long
  // as two pixels remain on either side of the rough edge.
  int before = half, after = half;
  auto inside = [&](int j) {
    const Vec2 q = origin + (j * profileStep) * normal;
    return insideForSampling(grey, q.x, q.y);
  };
  while (before > minimumHalf && !inside(-before)) --before;
  while (after > minimumHalf && !inside(after)) --after;
  if (!inside(-before) || !inside(after)) return false;
  const int count = before + after + 1;
  v.resize(static_cast<std::size_t>(count));
  const double first = -before * profileStep;
  const Vec2 start = origin + first * normal;
  const Vec2 step = profileStep * normal;
  Vec2 p = start;
  for (int j = 0; j < count; ++j, p = p + step)
    v[static_cast<std::size_t>(j)] = sampleGreyFine(grey, p.x, p.y);
  work += samplingCost * count;
  // The steepest rise, then the crossing of the mid level nearest to it.
  int steepest = -1;
  double rise = 0;
  for (int j = 1; j + 1 < count; ++j) {
    const double g = v[static_cast<std::size_t>(j + 1)] - v[static_cast<std::size_t>(j - 1)];
    if (g > rise) rise = g, steepest = j;
  }
  if (steepest < 0) return false;
  const double low = (v[0] + v[1] + v[2]) / 3;
  const double high =
      (v[static_cast<std::size_t>(count - 1)] + v[static_cast<std::size_t>(count - 2)] +
       v[static_cast<std::size_t>(count - 3)]) /
      3;
  if (high - low < minimumStep) return false;
  const double mid = (low + high) / 2;
  for (int k = 0; k < count; ++k) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int j = steepest + sign * k - (sign > 0 ? 1 : 0);
      if (j < 0 || j + 1 >= count) continue;
      const double a = v[static_cast<std::size_t>(j)], b = v[static_cast<std::size_t>(j + 1)];
      if (a <= mid && b > mid) {
        const double s = first + (j + (mid - a) / (b - a)) * profileStep;
        edge = origin + s * normal;
        return true;
      }
    }
  }
  return false;
}

// Total least squares: the line through the centroid along the points'
// principal direction, the eigenvector of their scatter matrix with the
// larger eigenvalue. Square roots only, which every platform rounds alike.
Line fitLine(const std::vector<Vec2> &points) {
  Vec2 c{};
  for (const Vec2 &p : points) c = c + p;
  c = (1.0 / static_cast<double>(points.size())) * c;
  double sxx = 0, sxy = 0, syy = 0;
  for (const Vec2 &p : points) {
    const Vec2 d = p - c;
    sxx += d.x * d.x, sxy += d.x * d.y, syy += d.y * d.y;
  }
  const double half = (sxx - syy) / 2;
  const double larger = (sxx + syy) / 2 + std::sqrt(half * half + sxy * sxy);
  // Of the two forms of the eigenvector, the longer one is the better
  // conditioned.
  Vec2 d1{sxy, larger - sxx}, d2{larger - syy, sxy};
  Vec2 d = dot(d1, d1) > dot(d2, d2) ? d1 : d2;
  const double n = length(d);
  if (!(n > 0))
    d = {1, 0};
  else
    d = (1.0 / n) * d;
  return {c, d};
}

double distanceFrom(const Line &line, Vec2 p) {
  return std::abs(cross(line.direction, p - line.point));
}

// Fits, then fits again without the points far from the first line (a
// stray edge, a speck of dirt).
bool fitSide(EdgeScratch &scratch, std::size_t wanted, Line &line) {
  std::vector<Vec2> &pts = scratch.points;
  if (pts.size() < std::max<std::size_t>(4, wanted / 2)) return false;
  line = fitLine(pts);
  scratch.residuals.clear();
  for (const Vec2 &p : pts) scratch.residuals.push_back(distanceFrom(line, p));
  double typical = 0;
  for (double r : scratch.residuals) typical += r;
  typical /= static_cast<double>(pts.size());
  const double limit = std::max(0.5, 2.5 * typical);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (scratch.residuals[i] <= limit) pts[kept++] = pts[i];
  if (kept < std::max<std::size_t>(4, wanted / 2)) return false;
  pts.resize(kept);
  line = fitLine(pts);
  return true;
}

bool intersect(const Line &a, const Line &b, Vec2 &out) {
  const double denominator = cross(a.direction, b.direction);
  if (std::abs(denominator) < 1e-6) return false;
  const double t = cross(b.point - a.point, b.direction) / denominator;
  out = a.point + t * a.direction;
  return true;
}

bool refineSide(const GreyImage &grey, EdgeStep step, double reach, Vec2 a, Vec2 b, Vec2 centre,
                EdgeScratch &scratch, Line &line, std::int64_t &work) {
  const Vec2 along = b - a;
  const double sideLength = length(along);
  const Vec2 d = (1.0 / sideLength) * along;
  Vec2 normal{d.y, -d.x};
  if (dot(normal, 0.5 * (a + b) - centre) < 0) normal = -1.0 * normal;
  if (step == EdgeStep::lightToDark) normal = -1.0 * normal;  // grey grows along the profile
  const int samples = std::clamp(static_cast<int>(sideLength / 2), 10, 40);
  scratch.points.clear();
  for (int i = 0; i < samples; ++i) {
    const double f = cornerMargin + (1 - 2 * cornerMargin) * (i + 0.5) / samples;
    Vec2 edge;
    if (edgeAcross(grey, a + f * along, normal, reach, scratch, edge, work))
      scratch.points.push_back(edge);
  }
  return fitSide(scratch, static_cast<std::size_t>(samples), line);
}

}  // namespace

bool refineQuad(const GreyImage &grey, EdgeStep step, double reach, Quad &quad,
                EdgeScratch &scratch, std::int64_t &work) {
  const Vec2 centre = centreOf(quad);
  Line sides[4];
  for (int k = 0; k < 4; ++k)
    if (!refineSide(grey, step, reach, quad.corner[k], quad.corner[(k + 1) & 3], centre, scratch,
                    sides[k], work))
      return false;
  Quad refined;
  for (int k = 0; k < 4; ++k)
    if (!intersect(sides[(k + 3) & 3], sides[k], refined.corner[k])) return false;
  // A refined corner far from the rough one means a side latched on to
  // some other edge.
  for (int k = 0; k < 4; ++k)
    if (length(refined.corner[k] - quad.corner[k]) > 2 * reach + 2) return false;
  if (!isUsableQuad(refined, 3.0)) return false;
  quad = refined;
  return true;
}

}  // namespace ostrel
