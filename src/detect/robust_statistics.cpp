/*
 * Reduces small sets of readings to results a minority of outliers cannot drag away. The median
 * feeds the spread, and both choose the readings for a least-squares plane, fitted twice with a
 * tighter limit the second time. Separately, a sliding window finds where flags round a loop crowd
 * together.
 */
#include "detect/robust_statistics.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

double medianOf(double *values, std::size_t count) {
  if (count == 0) return 0;
  const std::size_t half = count / 2;
  std::nth_element(values, values + half, values + count);
  const double upper = values[half];
  if (count % 2) return upper;
  // The smaller half now lies unsorted in front, so its maximum is the other middle value: {5, 1,
  // 9, 3} gives upper 5, lower 3, median 4.
  const double lower = *std::max_element(values, values + half);
  return (lower + upper) / 2;
}

double robustSpread(const double *values, std::size_t count, double centre, double *scratch) {
  for (std::size_t i = 0; i < count; ++i) scratch[i] = std::abs(values[i] - centre);
  return 1.4826 * medianOf(scratch, count);
}

namespace {

// Least squares over the readings flagged in `use`; false when they do not
// span a plane (then `plane` is their mean).
bool fitPlane(const Vec2 *at, const double *value, std::size_t count, const bool *use,
              LevelPlane &plane) {
  double n = 0, sx = 0, sy = 0, sv = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (use[i]) n += 1, sx += at[i].x, sy += at[i].y, sv += value[i];
  if (n < 1) return false;
  // Sums taken about the centroid leave a 2 x 2 system for the slopes.
  const double cx = sx / n, cy = sy / n, mean = sv / n;
  double a = 0, b = 0, c = 0, p = 0, q = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!use[i]) continue;
    const double dx = at[i].x - cx, dy = at[i].y - cy, dv = value[i] - mean;
    a += dx * dx, b += dx * dy, c += dy * dy, p += dv * dx, q += dv * dy;
  }
  plane = {mean, 0, 0};
  const double det = a * c - b * b;
  // Points along one line, or a handful close together, leave the slopes
  // undetermined.
  if (n < 4 || !(det > 1e-6 * (a * c) && det > 1e-9)) return false;
  plane.perX = (p * c - q * b) / det, plane.perY = (a * q - b * p) / det;
  plane.base = mean - plane.perX * cx - plane.perY * cy;
  return true;
}

}  // namespace

LevelPlane robustPlane(const Vec2 *at, const double *value, std::size_t count, bool *keep) {
  // Readings past the 64th are ignored and their `keep` entries stay unwritten.
  constexpr std::size_t most = 64;
  double residual[most], scratch[most];
  count = std::min(count, most);
  // The median's plane first: a fit through every reading would lean
  // towards an occluder's patch.
  for (std::size_t i = 0; i < count; ++i) residual[i] = value[i];
  const double median = medianOf(residual, count);
  for (std::size_t i = 0; i < count; ++i) residual[i] = value[i] - median;
  double spread = robustSpread(residual, count, 0, scratch);
  // When over half the readings are equal the spread is 0; the floor of 6 then still admits small
  // differences.
  for (std::size_t i = 0; i < count; ++i)
    keep[i] = std::abs(residual[i]) <= std::max(4.0 * spread, 6.0);
  LevelPlane plane{median, 0, 0};
  if (!fitPlane(at, value, count, keep, plane)) return {median, 0, 0};
  // Then once more without what lies far from that plane.
  for (std::size_t i = 0; i < count; ++i) residual[i] = value[i] - plane.at(at[i]);
  spread = robustSpread(residual, count, 0, scratch);
  for (std::size_t i = 0; i < count; ++i)
    keep[i] = std::abs(residual[i]) <= std::max(3.0 * spread, 2.0);
  // fitPlane overwrites its plane with the mean even when it fails, so the refit works on a copy.
  LevelPlane refit = plane;
  if (fitPlane(at, value, count, keep, refit)) plane = refit;
  return plane;
}

int densestRun(const bool *flags, int count, int window, int &first, int &span) {
  first = 0, span = 0;
  if (count <= 0) return 0;
  window = std::clamp(window, 1, count);
  int inWindow = 0;
  for (int i = 0; i < window; ++i) inWindow += flags[i];
  int best = inWindow, bestStart = 0;
  for (int start = 1; start < count; ++start) {
    inWindow += flags[(start + window - 1) % count] - flags[start - 1];
    if (inWindow > best) best = inWindow, bestStart = start;
  }
  if (best == 0) return 0;
  // Trim clear flags off both ends; a nonzero best guarantees that the loops stop. With flags 7, 0
  // and 2 of 8 set and a window of 5, bestStart is 6, first 7 and span 4.
  int lo = 0, hi = window - 1;
  while (!flags[(bestStart + lo) % count]) ++lo;
  while (!flags[(bestStart + hi) % count]) --hi;
  first = (bestStart + lo) % count;
  span = hi - lo + 1;
  return best;
}

}  // namespace ostrel
