// Markers the frame's border cuts: found when what is in view can be
// checked, the corners in the frame where they are and the others where the
// sides (or, for a side wholly beyond the border, the inner outline) put
// them; not reported when the dot could be at either of two places out of
// sight.
#include <gtest/gtest.h>

#include <cmath>

#include "detect/hidden_side.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

bool inFrame(render::PointF p, const render::Frame &f) {
  return p.x >= 0 && p.y >= 0 && p.x <= f.width - 1 && p.y <= f.height - 1;
}

struct CutCase {
  const char *name;
  Pose pose;
  int cornersOutside;  // of the outer square, as drawn
};

class CutByTheBorder : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutByTheBorder, IsFoundWithEveryCorner) {
  const render::MarkerFrame m = renderPrinted(GetParam().pose);
  // The fixture is what it says: the dot in view, the square cut.
  ASSERT_TRUE(inFrame(m.truth.dot, m.frame));
  int outside = 0;
  for (const render::PointF &c : m.truth.outer) outside += !inFrame(c, m.frame);
  ASSERT_EQ(outside, GetParam().cornersOutside);
  const auto found = detectIn(m.frame);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_GE(found[0].score, 0.7f);
  for (int k = 0; k < 4; ++k) {
    const render::PointF t = m.truth.outer[k];
    const double error = std::hypot(found[0].outer[k][0] - t.x, found[0].outer[k][1] - t.y);
    // In view the corner is measured; out of view, extrapolated.
    EXPECT_LT(error, inFrame(t, m.frame) ? 0.3 : 1.5) << "outer corner " << k;
    const render::PointF i = m.truth.inner[k];
    EXPECT_LT(std::hypot(found[0].inner[k][0] - i.x, found[0].inner[k][1] - i.y), 0.5)
        << "inner corner " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutByTheBorder,
                         ::testing::Values(
                             // Turned so that one corner pokes out of the left border.
                             CutCase{"cornerLeft", {120, 200, 0, 0, 40, 240, 0.8, 1}, 1},
                             CutCase{"cornerTop", {100, 135, 0.15, 0, 300, 36, 0.8, 1}, 1},
                             // Nearly upright: the whole left side lies beyond the border.
                             CutCase{"sideLeft", {120, 183, 0, 0, 52, 240, 0.8, 1}, 2},
                             CutCase{"sideBottom", {110, 2, 0.1, 0, 330, 430, 0.8, 1}, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CutByTheBorder, IsNotReportedWhenTheDotCouldBeEitherOfTwoOutOfSight) {
  // The left side beyond the border, the dot beside one of its corners: the
  // other two dot positions are blank, and two remain out of sight.
  const render::MarkerFrame m = renderPrinted({120, 3, 0, 0, 52, 240, 0.8, 1});
  ASSERT_FALSE(inFrame(m.truth.dot, m.frame));
  EXPECT_TRUE(detectIn(m.frame).empty());
  // Turned half a turn, its dot in view, the same cut is found.
  EXPECT_EQ(detectIn(renderPrinted({120, 183, 0, 0, 52, 240, 0.8, 1}).frame).size(), 1u);
}

// The hidden side's corners from the inner outline: exact under any
// projective map.
TEST(HiddenSide, FollowsFromTheInnerOutlineAndTheSidesMeetingIt) {
  const Quad truth{{{-30, 100}, {-8, 260}, {170, 240}, {150, 90}}};
  const Homography h = unitSquareTo(truth);
  const double t = 0.25;
  const Quad inner{{h.apply(t, t), h.apply(t, 1 - t), h.apply(1 - t, 1 - t), h.apply(1 - t, t)}};
  // The rough outline: side 0 on the frame's left border, the other sides
  // on their lines.
  Quad rough = truth;
  auto onBorder = [](Vec2 a, Vec2 b) { return a + ((0 - a.x) / (b.x - a.x)) * (b - a); };
  rough.corner[0] = onBorder(truth.corner[3], truth.corner[0]);
  rough.corner[1] = onBorder(truth.corner[2], truth.corner[1]);
  ASSERT_TRUE(placeHiddenSide(rough, inner, 0, 640, 480));
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(rough.corner[k].x, truth.corner[k].x, 1e-6) << k;
    EXPECT_NEAR(rough.corner[k].y, truth.corner[k].y, 1e-6) << k;
  }
  // A side said to be hidden that would lie in the frame is refused.
  Quad inView = truth;
  for (Vec2 &c : inView.corner) c = c + Vec2{200, 0};
  const Homography g = unitSquareTo(inView);
  const Quad innerInView{
      {g.apply(t, t), g.apply(t, 1 - t), g.apply(1 - t, 1 - t), g.apply(1 - t, t)}};
  EXPECT_FALSE(placeHiddenSide(inView, innerInView, 0, 640, 480));
}

}  // namespace
}  // namespace ostrel::test
