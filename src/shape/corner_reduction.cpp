#include "shape/corner_reduction.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "shape/turning_angle.h"

namespace ostrel {

namespace {

// Unsigned turning angle at every vertex of the closed loop, in vertex order.
void vertexScores(const PointList &points, std::vector<double> &scores) {
  const std::size_t count = points.size();
  scores.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const Point previous = points[i == 0 ? count - 1 : i - 1];
    const Point next = points[i + 1 == count ? 0 : i + 1];
    const Edge back = edgeBetween(points[i], previous);
    const Edge forward = edgeBetween(points[i], next);
    scores.push_back(std::fabs(turningDegrees(back, forward)));
  }
}

// Marks the unmarked vertex with the highest score. Only a score strictly
// above the running best is taken, so ties go to the lowest index and a NaN
// score is never chosen; when nothing qualifies, nothing is marked.
void markBest(const std::vector<double> &scores, std::vector<bool> &marked) {
  double best = 0.0;
  std::size_t chosen = scores.size();
  for (std::size_t j = 0; j < scores.size(); ++j) {
    if (!marked[j] && scores[j] > best) {
      best = scores[j];
      chosen = j;
    }
  }
  if (chosen < scores.size()) marked[chosen] = true;
}

}  // namespace

void reduceCorners(PointList &points, int n, CornerScratch &s) {
  const std::size_t count = points.size();
  if (n < 0 || static_cast<std::size_t>(n) >= count) return;

  vertexScores(points, s.scores);
  s.marked.assign(count, false);
  for (int k = 0; k < n; ++k) markBest(s.scores, s.marked);

  // The corners keep contour order. The new list is complete before it
  // replaces the old one, so running out of memory never leaves a partial
  // result behind; the old list is longer, so taking the corners into its
  // storage allocates nothing.
  s.corners.clear();
  for (std::size_t i = 0; i < count; ++i)
    if (s.marked[i]) s.corners.push_back(points[i]);
  points.assign(s.corners.begin(), s.corners.end());
}

}  // namespace ostrel
