#include "shape/corner_reduction.h"

#include <gtest/gtest.h>

#include <string>

#include "loops.h"

namespace ostrel {
namespace {

using test::loop;

const PointList eightPoints =
    loop({{0, 0}, {20, 0}, {40, 0}, {40, 20}, {40, 40}, {20, 40}, {0, 40}, {0, 20}});
const PointList eightPointsRotated =
    loop({{40, 20}, {40, 40}, {20, 40}, {0, 40}, {0, 20}, {0, 0}, {20, 0}, {40, 0}});
const PointList repeatedMidpoint = loop({{0, 0}, {20, 0}, {20, 0}, {40, 0}, {40, 40}, {0, 40}});
const PointList spike = loop({{0, 0}, {40, 0}, {40, 40}, {20, 40}, {20, 60}, {20, 40}, {0, 40}});

struct ReductionCase {
  const char *name;
  PointList points;
  int n;
  PointList expected;
};

void PrintTo(const ReductionCase &c, std::ostream *out) { *out << c.name; }

class CornerReductionTest : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(CornerReductionTest, KeepsTheSharpestVerticesInContourOrder) {
  const ReductionCase &c = GetParam();
  PointList points = c.points;
  CornerScratch scratch;
  reduceCorners(points, c.n, scratch);
  EXPECT_EQ(points, c.expected) << "got " << test::Printed{points};
}

INSTANTIATE_TEST_SUITE_P(
    Loops, CornerReductionTest,
    ::testing::Values(
        ReductionCase{"corners_of_eight", eightPoints, 4,
                      loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}})},
        // The four corners score alike, so the lowest indices win.
        ReductionCase{"ties_go_to_lowest_index", eightPoints, 2, loop({{0, 0}, {40, 0}})},
        ReductionCase{"ties_in_rotated_list", eightPointsRotated, 2, loop({{40, 40}, {0, 40}})},
        ReductionCase{"rotated_keeps_contour_order", eightPointsRotated, 4,
                      loop({{40, 40}, {0, 40}, {0, 0}, {40, 0}})},
        ReductionCase{"n_equal_to_count", eightPoints, 8, eightPoints},
        ReductionCase{"n_above_count", eightPoints, 9, eightPoints},
        // Both copies of (20, 0) score NaN and never get chosen, even when
        // a fifth corner is asked for.
        ReductionCase{"repeated_point_drops_out", repeatedMidpoint, 4,
                      loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}})},
        ReductionCase{"too_few_usable_scores", repeatedMidpoint, 5,
                      loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}})},
        // The spike scores 180 and goes first; of the rest, all slightly
        // above 90, the lowest indices fill the remaining places.
        ReductionCase{"spike_chosen_first", spike, 4, loop({{0, 0}, {40, 0}, {40, 40}, {20, 60}})},
        ReductionCase{"spike_alone", spike, 1, loop({{20, 60}})},
        // The rounded straight run scores NaN at (3, 3) and drops out.
        ReductionCase{"rounded_straight_run", loop({{0, 0}, {3, 3}, {6, 6}, {6, 40}, {0, 40}}), 4,
                      loop({{0, 0}, {6, 6}, {6, 40}, {0, 40}})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CornerReduction, UnitStepSquareKeepsItsFourCorners) {
  PointList points = test::rectangleLoop(10, 10, 50, 50, {17, 10}, true);
  CornerScratch scratch;
  reduceCorners(points, 4, scratch);
  EXPECT_EQ(points, loop({{50, 10}, {50, 50}, {10, 50}, {10, 10}}));
}

}  // namespace
}  // namespace ostrel
