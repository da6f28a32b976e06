#include "sweep_judge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::sweep {
namespace {

using render::PointF;

// A square of side 200 px whose plane corner (u, v) is at (100 + 200 u, 50 + 200 v).
PointF square(double u, double v) { return {100 + 200 * u, 50 + 200 * v}; }

Detection answerAt(const Detector &d, PointF offset, int corner, int id = -1) {
  Answer a;
  for (int k = 0; k < 4; ++k) {
    a.outer[k] = square(d.plan[k][0], d.plan[k][1]);
    if (k == corner) a.outer[k].x += offset.x, a.outer[k].y += offset.y;
  }
  a.id = id;
  return {{a}, 0.0};
}

// The rule: every corner within max(4 px, 6 % of the side), in the
// detector's own order, with the drawn id; a miss is no wrong answer.
TEST(SweepJudge, CornersWithinTheToleranceInTheirOrder) {
  Detector d;
  d.plan = ostrelCorners;
  EXPECT_DOUBLE_EQ(cornerTolerance(200), 12.0);
  EXPECT_DOUBLE_EQ(cornerTolerance(40), 4.0);
  for (int corner = 0; corner < 4; ++corner) {
    const Judgement near = judge(d, answerAt(d, {11.9, 0}, corner), square, 200, -1);
    EXPECT_TRUE(near.correct) << corner;
    EXPECT_NEAR(near.errors[corner], 11.9, 1e-9);
    const Judgement far = judge(d, answerAt(d, {0, 12.1}, corner), square, 200, -1);
    EXPECT_FALSE(far.correct) << corner;
    EXPECT_TRUE(far.answered);
  }
  // Small markers keep 4 px.
  EXPECT_TRUE(judge(d, answerAt(d, {3.9, 0}, 2), square, 40, -1).correct);
  EXPECT_FALSE(judge(d, answerAt(d, {4.1, 0}, 2), square, 40, -1).correct);
  // The same corners in another order are wrong.
  Detection turned = answerAt(d, {0, 0}, 0);
  std::rotate(turned.answers[0].outer.begin(), turned.answers[0].outer.begin() + 1,
              turned.answers[0].outer.end());
  EXPECT_FALSE(judge(d, turned, square, 200, -1).correct);
  // The id must be the drawn one.
  d.plan = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  EXPECT_TRUE(judge(d, answerAt(d, {0, 0}, 0, 7), square, 200, 7).correct);
  EXPECT_FALSE(judge(d, answerAt(d, {0, 0}, 0, 8), square, 200, 7).correct);
  // No answer: neither correct nor answered.
  const Judgement none = judge(d, Detection{}, square, 200, 7);
  EXPECT_FALSE(none.correct);
  EXPECT_FALSE(none.answered);
}

// A corner outside the frame is judged against the true position there.
TEST(SweepJudge, CornersOutsideTheFrameCountAsTheirTruth) {
  Detector d;
  d.plan = ostrelCorners;
  auto cut = [](double u, double v) { return PointF{-30 + 200 * u, 50 + 200 * v}; };
  Detection found;
  Answer a;
  for (int k = 0; k < 4; ++k) a.outer[k] = cut(d.plan[k][0], d.plan[k][1]);
  found.answers.push_back(a);
  EXPECT_TRUE(judge(d, found, cut, 200, -1).correct);
  found.answers[0].outer[0].x = 0, found.answers[0].outer[1].x = 0;  // clamped to the frame
  EXPECT_FALSE(judge(d, found, cut, 200, -1).correct);
}

}  // namespace
}  // namespace ostrel::sweep
