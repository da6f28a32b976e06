#include "detect/edge_blur.h"

#include <algorithm>
#include <cmath>

#include "detect/grey_sample.h"

namespace ostrel {

namespace {

constexpr double profileStep = 0.5;  // pixels between samples across a side
// The profiles reach this far either side of the edge, but no farther than
// a part of the side: the ring is a quarter of the side wide and the quiet
// zone as wide, so the profile's ends are the ring's and the paper's levels.
constexpr double widestReach = 5.0;
constexpr double reachShare = 0.15;
constexpr int maxHalf = 10;  // widestReach / profileStep
// Where along each side the profiles cross it: clear of the corners.
constexpr double alongSide[] = {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
constexpr double fewestContrastLevels = 16;
// A Gaussian step rises from a quarter to three quarters of its height over
// this many deviations.
constexpr double quartileSpan = 1.3489795003921634;

// Where the profile first reaches `level` going out from its middle, by
// linear interpolation between samples, in pixels from the edge.
double crossing(const double *profile, int half, double level, bool below) {
  const int middle = half;
  if (below) {
    for (int j = middle; j > 0; --j)
      if (profile[j - 1] <= level && profile[j] > level)
        return (j - 1 + (level - profile[j - 1]) / (profile[j] - profile[j - 1]) - middle) *
               profileStep;
    return -half * profileStep;
  }
  for (int j = middle; j < 2 * half; ++j)
    if (profile[j] < level && profile[j + 1] >= level)
      return (j + (level - profile[j]) / (profile[j + 1] - profile[j]) - middle) * profileStep;
  return half * profileStep;
}

}  // namespace

double measureEdgeBlur(const GreyImage &grey, const Quad &outer) {
  double side = 1e300;
  for (int k = 0; k < 4; ++k)
    side = std::min(side, length(outer.corner[(k + 1) & 3] - outer.corner[k]));
  const int half = std::clamp(
      static_cast<int>(std::min(widestReach, reachShare * side) / profileStep), 2, maxHalf);
  double sum[2 * maxHalf + 1] = {};
  int profiles = 0;
  const Vec2 centre =
      0.25 * (outer.corner[0] + outer.corner[1] + outer.corner[2] + outer.corner[3]);
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = outer.corner[k], b = outer.corner[(k + 1) & 3];
    const Vec2 d = (1.0 / length(b - a)) * (b - a);
    Vec2 normal{d.y, -d.x};
    if (dot(normal, 0.5 * (a + b) - centre) < 0) normal = -1.0 * normal;  // outward: ring to paper
    for (double f : alongSide) {
      const Vec2 edge = a + f * (b - a);
      const Vec2 first = edge + (-half * profileStep) * normal;
      const Vec2 last = edge + (half * profileStep) * normal;
      if (!insideForSampling(grey, first.x, first.y) || !insideForSampling(grey, last.x, last.y))
        continue;
      for (int j = 0; j <= 2 * half; ++j) {
        const Vec2 p = edge + ((j - half) * profileStep) * normal;
        sum[j] += sampleGreyFine(grey, p.x, p.y);
      }
      ++profiles;
    }
  }
  if (profiles < 8) return -1;
  double profile[2 * maxHalf + 1];
  for (int j = 0; j <= 2 * half; ++j) profile[j] = sum[j] / profiles;
  const double low = (profile[0] + profile[1]) / 2;
  const double high = (profile[2 * half] + profile[2 * half - 1]) / 2;
  if (!(high - low >= fewestContrastLevels)) return -1;
  const double quarter = crossing(profile, half, low + 0.25 * (high - low), true);
  const double threeQuarters = crossing(profile, half, low + 0.75 * (high - low), false);
  return (threeQuarters - quarter) / quartileSpan;
}

}  // namespace ostrel
