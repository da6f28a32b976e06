#include "shape/quadrilateral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "loops.h"
#include "shape/turning_angle.h"

namespace ostrel {
namespace {

using test::loop;
using test::rectangleLoop;

// Signed turn in degrees at b on the path a -> b -> c, as the walk adds it.
double signedTurn(std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c) {
  const Point pa = makePoint(a.first, a.second);
  const Point pb = makePoint(b.first, b.second);
  const Point pc = makePoint(c.first, c.second);
  const double degrees = turningDegrees(edgeBetween(pb, pa), edgeBetween(pb, pc));
  return bendsCounterClockwise(pa, pb, pc) ? -degrees : degrees;
}

TEST(TurningAngle, RoundedHalfTurnShowsInStraightAndRightAngles) {
  const double straight = signedTurn({0, 0}, {1, 0}, {2, 0});
  EXPECT_GT(straight, 0.0);
  EXPECT_LT(straight, 0.001);
  const double clockwise = signedTurn({0, 0}, {40, 0}, {40, 40});
  EXPECT_GT(clockwise, 90.0);
  EXPECT_LT(clockwise, 90.001);
  EXPECT_EQ(signedTurn({0, 0}, {0, 40}, {40, 40}), -clockwise);
  EXPECT_NEAR(signedTurn({0, 0}, {1, 0}, {0, 0}), 180.0, 1e-9);
}

TEST(TurningAngle, MatchesTheValuesOfKnownLoops) {
  EXPECT_NEAR(signedTurn({10, 10}, {40, 13}, {37, 40}), 90.63, 0.005);
  EXPECT_NEAR(signedTurn({10, 10}, {40, 13}, {37, 40}) + signedTurn({40, 13}, {37, 40}, {13, 40}),
              174.29, 0.005);
  EXPECT_NEAR(signedTurn({5, 35}, {20, 38}, {23, 50}), 64.65, 0.005);
  EXPECT_NEAR(signedTurn({20, 38}, {23, 50}, {50, 47}), -82.30, 0.005);
  EXPECT_NEAR(signedTurn({0, 0}, {40, 0}, {20, 35}), 119.7, 0.05);
  const double sharp = signedTurn({0, 0}, {40, 0}, {0, 40});
  EXPECT_GT(sharp, 135.0);
  EXPECT_LT(sharp, 135.01);
}

TEST(TurningAngle, IsNotANumberWhereNoAngleCanBeFormed) {
  EXPECT_TRUE(std::isnan(signedTurn({0, 0}, {5, 5}, {5, 5})));
  EXPECT_TRUE(std::isnan(signedTurn({5, 5}, {5, 5}, {9, 0})));
  // The product of the two rounded roots is just under 18, so the cosine
  // comes out just below -1.
  EXPECT_TRUE(std::isnan(signedTurn({0, 0}, {3, 3}, {6, 6})));
}

struct QuadCase {
  const char *name;
  PointList points;
  bool passes;
  bool reversed;  // checked only when the loop passes
};

void PrintTo(const QuadCase &c, std::ostream *out) { *out << c.name; }

class QuadrilateralTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadrilateralTest, DecidesAndReportsTheSense) {
  const QuadCase &c = GetParam();
  // The library's test and the exact walk it falls back on.
  for (bool (*test)(Shape &) : {isQuadrilateral, exactQuadrilateralTest}) {
    Shape shape;
    shape.points = c.points;
    shape.perimeter = test::loopLength(c.points);
    shape.name = "Objeto";
    shape.reversed = !c.reversed;
    const bool passes = test(shape);
    ASSERT_EQ(passes, c.passes) << test::Printed{c.points};
    EXPECT_EQ(shape.points, c.points);
    if (passes) {
      EXPECT_EQ(shape.reversed, c.reversed);
      EXPECT_EQ(shape.name, "Quadrilatero");
    } else {
      EXPECT_EQ(shape.reversed, !c.reversed);
      EXPECT_EQ(shape.name, "Objeto");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, QuadrilateralTest,
    ::testing::Values(
        QuadCase{"square_clockwise", loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}}), true, true},
        QuadCase{"square_counter_clockwise", loop({{0, 0}, {0, 40}, {40, 40}, {40, 0}}), true,
                 false},
        QuadCase{"traced_square_outline", loop({{10, 10}, {40, 13}, {37, 40}, {13, 40}}), true,
                 true},
        QuadCase{"square_entered_through_a_tail",
                 loop({{5, 35}, {20, 38}, {23, 50}, {50, 47}, {47, 20}, {20, 23}, {20, 32}}), false,
                 false},
        QuadCase{"unit_steps_from_a_corner", rectangleLoop(10, 10, 50, 50, {10, 10}, true), true,
                 true},
        QuadCase{"unit_steps_from_mid_side", rectangleLoop(10, 10, 50, 50, {30, 10}, true), true,
                 true},
        QuadCase{"unit_steps_from_45_percent", rectangleLoop(10, 10, 50, 50, {28, 10}, true), true,
                 true},
        QuadCase{"unit_steps_from_60_percent", rectangleLoop(10, 10, 50, 50, {34, 10}, true), false,
                 false},
        QuadCase{"long_rectangle_from_a_corner", rectangleLoop(0, 0, 80, 20, {0, 0}, true), false,
                 false},
        // The sense comes from the turn at P1 alone: a straight P1 leaves
        // it positive and the counter-clockwise turning then fails.
        QuadCase{"unit_steps_counter_clockwise", rectangleLoop(10, 10, 50, 50, {10, 10}, false),
                 false, false},
        // The walk ends at P1, so the edge that carries it past 0.62 has its
        // second checkpoint never compared.
        QuadCase{"triangle_within_tolerance", loop({{0, 0}, {40, 0}, {20, 35}}), true, true},
        QuadCase{"triangle_just_too_sharp", loop({{0, 0}, {40, 0}, {0, 40}}), false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A loop that fails as it stands passes once a repeated point makes its
// turning NaN before the first checkpoint.
TEST(QuadrilateralTest, NanTurnPassesEveryLaterCheckpoint) {
  PointList points = rectangleLoop(0, 0, 80, 20, {0, 0}, true);
  Shape plain;
  plain.points = points;
  plain.perimeter = test::loopLength(points);
  ASSERT_FALSE(isQuadrilateral(plain));

  points.insert(points.begin() + 10, points[10]);
  Shape repeated;
  repeated.points = points;
  repeated.perimeter = test::loopLength(points);
  EXPECT_TRUE(isQuadrilateral(repeated));
  EXPECT_TRUE(repeated.reversed);
}

TEST(QuadrilateralTest, NanTurnAtTheFirstCornerLeavesTheSensePositive) {
  // Counter-clockwise, but P1 repeats P0, so no sense can be read there.
  const PointList points = loop({{0, 0}, {0, 0}, {0, 40}, {40, 40}, {40, 0}});
  Shape shape;
  shape.points = points;
  shape.perimeter = test::loopLength(points);
  ASSERT_TRUE(isQuadrilateral(shape));
  EXPECT_TRUE(shape.reversed);
}

TEST(QuadrilateralTest, RoundedStraightRunActsLikeARepeatedPoint) {
  // The turn at (3, 3) is NaN, so the sense stays positive and the
  // counter-clockwise corners that follow never fail a checkpoint. Had the
  // cosine been clamped, P1 would count as straight and the first
  // counter-clockwise corner would fail.
  const PointList points = loop({{0, 0}, {3, 3}, {6, 6}, {6, 40}, {40, 40}, {40, 0}});
  Shape shape;
  shape.points = points;
  shape.perimeter = test::loopLength(points);
  ASSERT_TRUE(isQuadrilateral(shape));
  EXPECT_TRUE(shape.reversed);
}

}  // namespace
}  // namespace ostrel
