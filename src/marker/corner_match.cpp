#include "marker/corner_match.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ostrel {

namespace {

// The starting value of a nearest-corner search: 10^12 held in single
// precision, larger than any squared distance between two frame positions.
constexpr float noCandidateYet = 999999995904.0f;

// dx^2 + dy^2 of two positions. It is formed in 64 bits, so it is exact for
// every pair of 16-bit positions; on frames up to 32767 pixels a side this is
// the same value as 32-bit arithmetic gives, and on larger frames it stays
// the true squared distance instead of wrapping.
std::int64_t squaredDistance(Point p, Point q) {
  const std::int64_t dx = static_cast<std::int64_t>(pointX(q)) - pointX(p);
  const std::int64_t dy = static_cast<std::int64_t>(pointY(q)) - pointY(p);
  return dx * dx + dy * dy;
}

// Index of the entry of `candidates` nearest to p. The running minimum is
// kept in single precision, so above 2^24 it holds a rounded distance: a
// later candidate at the same distance then wins whenever the rounding went
// up. Both sides of the comparison convert exactly to double.
std::size_t nearestIndex(Point p, const PointList &candidates) {
  float best = noCandidateYet;
  std::size_t bestIndex = 0;
  for (std::size_t j = 0; j < candidates.size(); ++j) {
    const std::int64_t d = squaredDistance(p, candidates[j]);
    if (static_cast<double>(d) < static_cast<double>(best)) {
      bestIndex = j;
      best = static_cast<float>(d);
    }
  }
  return bestIndex;
}

}  // namespace

void matchCorners(const PointList &first, PointList &second, PointList &matched) {
  if (first.size() != second.size()) return;
  // Every candidate is read from `second` as it came in; it is replaced only
  // once the whole correspondence is known.
  matched.clear();
  for (const Point p : first) matched.push_back(second[nearestIndex(p, second)]);
  second.assign(matched.begin(), matched.end());
}

void rotatePointsInPlace(PointList &points, int offset) {
  const auto n = static_cast<std::int64_t>(points.size());
  if (n == 0) return;
  // Entry j moves to (j + offset) mod n: the list turns left by
  // (-offset) mod n, formed in 64 bits so that no offset overflows; the
  // remainder takes the sign of the dividend, so a negative one is brought
  // into range.
  std::int64_t left = (-static_cast<std::int64_t>(offset)) % n;
  if (left < 0) left += n;
  std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(left), points.end());
}

}  // namespace ostrel
