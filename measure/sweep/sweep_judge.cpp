/*
 * Decides whether a detector's answers contain the drawn marker. The first answer that fits ends
 * the search, so later duplicates change nothing.
 */
#include "sweep_judge.h"

#include <algorithm>
#include <cmath>

namespace ostrel::sweep {

// The two limits meet near a side of 67 px: side 50 allows 4 px, side 200 allows 12.
double cornerTolerance(double side) { return std::max(4.0, 0.06 * side); }

Judgement judge(const Detector &d, const Detection &found, const TruthMap &truth, double side,
                int id) {
  Judgement j;
  j.answered = !found.answers.empty();
  const double tolerance = cornerTolerance(side);
  for (const Answer &a : found.answers) {
    if (id >= 0 && a.id != id) continue;
    bool all = true;
    double errors[4];
    for (int k = 0; k < 4; ++k) {
      const render::PointF t = truth(d.plan[k][0], d.plan[k][1]);
      errors[k] = std::hypot(a.outer[k].x - t.x, a.outer[k].y - t.y);
      all = all && errors[k] <= tolerance;
    }
    if (all) {
      // Points into `found`, which must outlive the judgement.
      j.correct = true, j.answer = &a;
      std::copy(errors, errors + 4, j.errors);
      return j;
    }
  }
  return j;
}

int idOf(MarkerKind kind, std::uint64_t draw) {
  if (kind == MarkerKind::aruco) return static_cast<int>(draw % 50);
  if (kind == MarkerKind::apriltag) return static_cast<int>(draw % 587);
  return -1;
}

}  // namespace ostrel::sweep
