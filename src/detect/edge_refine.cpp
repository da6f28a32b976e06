#include "detect/edge_refine.h"

#include <algorithm>
#include <cmath>

#include "detect/grey_sample.h"
#include "detect/quad_fit.h"
#include "detect/robust_statistics.h"

namespace ostrel {

namespace {

constexpr double profileStep = 0.5;    // pixels between profile samples
constexpr double cornerMargin = 0.12;  // part of each side left out at either end:
                                       // corners are rounded, and the dot lies beyond one
constexpr double minimumStep = 6.0;    // grey levels between the profile's two ends
constexpr int minimumHalf = 4;         // profile samples kept on either side near the border
// A side's line is fitted through the points within this distance of the
// best line through two of them, then refined.
constexpr double pairTolerance = 0.6;
// Of a half-normal spread, the mean over the median.
constexpr double meanPerMedian = 0.7979 / 0.6745;
// Profiles whose ends' ratio strays this part of (1 - the side's typical
// ratio) plus the slack from the side's typical, or whose paper end strays
// this part of the typical paper level, cross something else.
constexpr double ratioTolerance = 0.3;
constexpr double ratioSlack = 0.03;
constexpr double paperTolerance = 0.35;
// A side is searched where it lies in the frame: at least this many pixels
// and this share of it. Of its profiles at least this share must give
// points on its line (an occluder may hide the rest).
constexpr double leastSeenPixels = 6.0;
constexpr double leastSeenShare = 0.08;
constexpr double leastKeptShare = 0.35;
// Work units per grey sample: an interpolated sample costs about as much
// time as eight pixels of the frame's passes.
constexpr std::int64_t samplingCost = 8;

struct Line {
  Vec2 point, direction;  // direction of unit length
};

// The edge across the profile starting at `origin` and running along
// `normal` (grey growing along it), or false.
bool edgeAcross(const GreyImage &grey, Vec2 origin, Vec2 normal, double reach, EdgeScratch &scratch,
                Vec2 &edge, double &low, double &high, std::int64_t &work) {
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
  low = (v[0] + v[1] + v[2]) / 3;
  high = (v[static_cast<std::size_t>(count - 1)] + v[static_cast<std::size_t>(count - 2)] +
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

// The line through two of the points, half the side apart, that has the
// most points near it, fitted again through those; false when too few are.
bool consentedLine(const std::vector<Vec2> &pts, std::size_t fewest, std::vector<Vec2> &near,
                   Line &line) {
  const std::size_t n = pts.size(), half = n / 2;
  std::size_t bestCount = 0;
  Line bestLine{pts[0], {1, 0}};
  for (std::size_t i = 0; i + half < n; ++i) {
    const Vec2 d = pts[i + half] - pts[i];
    const double dl = length(d);
    if (!(dl > 0)) continue;
    const Line candidate{pts[i], (1.0 / dl) * d};
    std::size_t count = 0;
    for (const Vec2 &p : pts) count += distanceFrom(candidate, p) <= pairTolerance;
    if (count > bestCount) bestCount = count, bestLine = candidate;
  }
  if (bestCount < fewest) return false;
  near.clear();
  for (const Vec2 &p : pts)
    if (distanceFrom(bestLine, p) <= pairTolerance) near.push_back(p);
  line = fitLine(near);
  return true;
}

// The line through most of the points: total least squares over all, or
// when some lie off that line over those near the line through two of them
// that most points agree on (consentedPoints), fitted again without the
// points far from the result. An occluder's edge or a stray edge beside
// part of the side leaves its points off the line, in one stretch or
// scattered, and they take no part.
bool fitSide(EdgeScratch &scratch, std::size_t fewest, Line &line) {
  std::vector<Vec2> &pts = scratch.points;
  if (pts.size() < fewest) return false;
  // Most sides have every point near the line through all of them.
  line = fitLine(pts);
  bool allNear = true;
  for (const Vec2 &p : pts) allNear = allNear && distanceFrom(line, p) <= pairTolerance;
  // Through points off the line the typical distance is measured by the
  // median (those off it are fewer than half), as the mean a half-normal
  // spread with that median has: noise that spreads the points of a clean
  // side wider than the pair's tolerance keeps them all.
  std::vector<Vec2> &near = scratch.consented;
  const bool consented = !allNear && consentedLine(pts, fewest, near, line);
  scratch.residuals.clear();
  for (const Vec2 &p : pts) scratch.residuals.push_back(distanceFrom(line, p));
  double typical = 0;
  if (consented) {
    scratch.sorted.assign(scratch.residuals.begin(), scratch.residuals.end());
    typical = meanPerMedian * medianOf(scratch.sorted.data(), scratch.sorted.size());
  } else {
    for (double r : scratch.residuals) typical += r;
    typical /= static_cast<double>(pts.size());
  }
  const double limit = std::max(0.5, 2.5 * typical);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (scratch.residuals[i] <= limit) pts[kept++] = pts[i];
  if (kept < fewest) return false;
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

// The part [from, to] of segment p -> q (0..1) whose points lie at least
// `margin` inside the frame's sampling area; false when none does.
bool partInFrame(const GreyImage &grey, Vec2 p, Vec2 q, double margin, double &from, double &to) {
  const Vec2 d = q - p;
  const double edges[4][2] = {{-d.x, p.x - margin},
                              {d.x, grey.width - 1 - margin - p.x},
                              {-d.y, p.y - margin},
                              {d.y, grey.height - 1 - margin - p.y}};
  for (const auto &e : edges) {
    if (e[0] == 0) {
      if (e[1] < 0) return false;
      continue;
    }
    const double t = e[1] / e[0];
    if (e[0] < 0)
      from = std::max(from, t);
    else
      to = std::min(to, t);
  }
  return to > from;
}

// Profiles whose two ends are not the ring's and the paper's levels cross
// something else (an occluder over the side or beside it): their ends' ratio
// is far from most profiles' along the side, or their paper end far from
// most profiles' paper. The light may change along the side; the ratio of
// the two levels hardly does.
void dropStrangeProfiles(EdgeScratch &scratch) {
  const std::size_t n = scratch.points.size();
  if (n < 3) return;
  // When all the ratios lie within the smallest limit any typical ratio
  // among them gives, and all paper ends within the paper's tolerance of
  // the least, no profile is dropped whatever the medians.
  double lowRatio = 1e300, highRatio = -1e300, lowPaper = 1e300, highPaper = -1e300;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = scratch.lows[i] / scratch.highs[i];
    lowRatio = std::min(lowRatio, r), highRatio = std::max(highRatio, r);
    lowPaper = std::min(lowPaper, scratch.highs[i]),
    highPaper = std::max(highPaper, scratch.highs[i]);
  }
  if (highRatio - lowRatio <= ratioTolerance * (1 - highRatio) + ratioSlack &&
      highPaper - lowPaper <= paperTolerance * lowPaper)
    return;
  double *ratio = scratch.sorted.data();
  for (std::size_t i = 0; i < n; ++i) ratio[i] = scratch.lows[i] / scratch.highs[i];
  const double typicalRatio = medianOf(ratio, n);
  for (std::size_t i = 0; i < n; ++i) ratio[i] = scratch.highs[i];
  const double typicalHigh = medianOf(ratio, n);
  const double ratioLimit = ratioTolerance * (1 - typicalRatio) + ratioSlack;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = scratch.lows[i] / scratch.highs[i];
    if (std::abs(r - typicalRatio) > ratioLimit ||
        std::abs(scratch.highs[i] - typicalHigh) > paperTolerance * typicalHigh)
      continue;
    scratch.points[kept] = scratch.points[i];
    scratch.lows[kept] = scratch.lows[i], scratch.highs[kept] = scratch.highs[i];
    ++kept;
  }
  scratch.points.resize(kept);
}

enum class SideResult { fitted, outOfFrame, failed };

SideResult refineSide(const GreyImage &grey, EdgeStep step, double reach, int mostProfiles, Vec2 a,
                      Vec2 b, Vec2 centre, EdgeScratch &scratch, Line &line, std::int64_t &work) {
  const Vec2 along = b - a;
  const double sideLength = length(along);
  const Vec2 d = (1.0 / sideLength) * along;
  Vec2 normal{d.y, -d.x};
  if (dot(normal, 0.5 * (a + b) - centre) < 0) normal = -1.0 * normal;
  if (step == EdgeStep::lightToDark) normal = -1.0 * normal;  // grey grows along the profile
  // Of a side the frame's border cuts, the part inside is searched.
  // A side wholly in the frame is searched however short (the inner
  // square of a small marker is a few pixels wide).
  double from = cornerMargin, to = 1 - cornerMargin;
  if (!partInFrame(grey, a, b, minimumHalf * profileStep, from, to)) return SideResult::outOfFrame;
  const bool cut = from > cornerMargin || to < 1 - cornerMargin;
  if (cut && ((to - from) * sideLength < leastSeenPixels || to - from < leastSeenShare))
    return SideResult::outOfFrame;
  // One profile every 2 px of the whole side, as many over the part seen.
  const double seen = (to - from) / (1 - 2 * cornerMargin);
  const int samples = std::clamp(static_cast<int>(seen * sideLength / 2), 10, mostProfiles);
  scratch.points.clear();
  scratch.lows.clear();
  scratch.highs.clear();
  for (int i = 0; i < samples; ++i) {
    const double f = from + (to - from) * (i + 0.5) / samples;
    Vec2 edge;
    double low = 0, high = 0;
    if (edgeAcross(grey, a + f * along, normal, reach, scratch, edge, low, high, work) &&
        high > 0) {
      scratch.points.push_back(edge);
      scratch.lows.push_back(low), scratch.highs.push_back(high);
    }
  }
  scratch.sorted.resize(scratch.points.size());
  // The ends tell what a profile crosses only where they lie on the ring
  // and beyond it: on a side four times the reach or longer (on a smaller
  // marker they reach across the ring, and differ from profile to profile).
  if (reach * 4 <= sideLength) dropStrangeProfiles(scratch);
  const std::size_t fewest =
      std::max<std::size_t>(5, static_cast<std::size_t>(std::ceil(leastKeptShare * samples)));
  return fitSide(scratch, fewest, line) ? SideResult::fitted : SideResult::failed;
}

}  // namespace

bool refineQuad(const GreyImage &grey, EdgeStep step, SideSearch &search, Quad &quad,
                EdgeScratch &scratch, std::int64_t &work) {
  const Vec2 centre = centreOf(quad);
  Line sides[4];
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = quad.corner[k], b = quad.corner[(k + 1) & 3];
    if (k == search.hidden) {
      sides[k] = {a, (1.0 / length(b - a)) * (b - a)};
      continue;
    }
    const SideResult r = refineSide(grey, step, search.reach[k], search.mostProfiles, a, b, centre,
                                    scratch, sides[k], work);
    if (r == SideResult::fitted) continue;
    // Of a side almost wholly outside the frame, the rough line stands for
    // now (detect_markers places it from the inner outline); of one an
    // occluder covers, the rough line stays.
    const bool outside = r == SideResult::outOfFrame && search.mayHide;
    const bool occluded = r == SideResult::failed && search.mayOcclude;
    if (!(outside || occluded) || search.hidden >= 0) return false;
    search.hidden = k;
    search.hiddenOutside = outside;
    sides[k] = {a, (1.0 / length(b - a)) * (b - a)};
  }
  Quad refined;
  for (int k = 0; k < 4; ++k)
    if (!intersect(sides[(k + 3) & 3], sides[k], refined.corner[k])) return false;
  // A refined corner far from the rough one means a side latched on to
  // some other edge.
  for (int k = 0; k < 4; ++k) {
    const double reach = std::max(search.reach[k], search.reach[(k + 3) & 3]);
    if (length(refined.corner[k] - quad.corner[k]) > 2 * reach + 2) return false;
  }
  if (!isUsableQuad(refined, 3.0)) return false;
  quad = refined;
  return true;
}

bool refineQuad(const GreyImage &grey, EdgeStep step, double reach, Quad &quad,
                EdgeScratch &scratch, std::int64_t &work) {
  SideSearch search{{reach, reach, reach, reach}};
  return refineQuad(grey, step, search, quad, scratch, work);
}

}  // namespace ostrel
