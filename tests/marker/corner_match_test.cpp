/*
 * Checks two corner-list helpers on small hand-worked lists. matchCorners rewrites the second list
 * so that entry i becomes the candidate nearest to entry i of the first, and rotatePointsInPlace
 * turns a list cyclically. Each case table feeds one parameterised test body. The cases pin down
 * tie-breaking, single-precision rounding of distances, unequal and empty lists, and offsets out
 * to both ends of int.
 */
#include "marker/corner_match.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "support/points.h"

namespace ostrel {
namespace {

using test::points;

struct MatchCase {
  const char *name;
  PointList first;
  PointList second;
  // The second list after the call. One candidate may appear twice and another vanish, since each
  // entry is picked independently; with unequal lengths it equals second as given.
  PointList expected;
};

class MatchCorners : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchCorners, ReplacesSecondWithNearestPartners) {
  const MatchCase &c = GetParam();
  const PointList firstBefore = c.first;
  // A copy, because matchCorners writes its result over its second argument and the case is const.
  PointList second = c.second, matched;
  matchCorners(c.first, second, matched);
  EXPECT_EQ(second, c.expected);
  EXPECT_EQ(c.first, firstBefore);
}

// 8193 squared is 67,125,249, just past 2^26, where neighbouring single-precision values lie 8
// apart. With k = 4096 the sum 16,777,220 would be held exactly, and the rounding case would lose
// its point.
constexpr std::uint32_t k = (1u << 13) + 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchCorners,
    ::testing::Values(
        MatchCase{"ReversedSquare", points({{10, 10}, {50, 10}, {50, 50}, {10, 50}}),
                  points({{45, 45}, {15, 45}, {15, 15}, {45, 15}}),
                  points({{15, 15}, {45, 15}, {45, 45}, {15, 45}})},
        // (12,10) and (8,10) are equally near (10,10): the lower index wins;
        // (12,10) is also nearest to (100,100), so (8,10) is dropped.
        MatchCase{"TiesAndRepeats", points({{10, 10}, {100, 100}, {200, 10}, {10, 200}}),
                  points({{12, 10}, {8, 10}, {199, 12}, {12, 199}}),
                  points({{12, 10}, {12, 10}, {199, 12}, {12, 199}})},
        MatchCase{"DifferentLengthsUnchanged", points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
                  points({{9, 9}, {8, 8}, {7, 7}}), points({{9, 9}, {8, 8}, {7, 7}})},
        MatchCase{"FirstEmptySecondNot", {}, points({{9, 9}}), points({{9, 9}})},
        MatchCase{"BothEmpty", {}, {}, {}},
        MatchCase{"OnePointEach", points({{3, 4}}), points({{60000, 7}}), points({{60000, 7}})},
        // 8193^2 + 2^2 = 67,125,253 is held as 67,125,256 in single
        // precision, so the second candidate at the same distance wins.
        MatchCase{"RoundedMinimumLetsLaterTieWin", points({{0, 0}, {0, 0}, {0, 0}, {0, 0}}),
                  points({{k, 2}, {2, k}, {9000, 0}, {9000, 9}}),
                  points({{2, k}, {2, k}, {2, k}, {2, k}})},
        // 2,500 is exact in single precision: the first candidate keeps it.
        MatchCase{"ExactMinimumKeepsFirstTie", points({{0, 0}, {0, 0}, {0, 0}, {0, 0}}),
                  points({{30, 40}, {40, 30}, {50, 0}, {0, 50}}),
                  points({{30, 40}, {30, 40}, {30, 40}, {30, 40}})},
        // Differences beyond 32767 (frames wider than 32768) still pick the
        // truly nearest corner.
        MatchCase{"FarApartOnHugeFrames", points({{0, 0}, {65535, 65535}}),
                  points({{65535, 65535}, {40000, 0}}), points({{40000, 0}, {65535, 65535}})}),
    [](const auto &info) { return std::string(info.param.name); });

struct RotateCase {
  int offset;
  // Output i comes from source index (i - offset) mod 4: offset 1 brings (4,4) to the front, and
  // -5 starts at index 5 mod 4 = 1, which is (2,2).
  PointList expected;
};

class RotatePoints : public ::testing::TestWithParam<RotateCase> {};

// The list turned in place, handed back.
PointList rotated(PointList points, int offset) {
  // The parameter is this function's own copy, so a caller can turn the same source by several
  // offsets.
  rotatePointsInPlace(points, offset);
  return points;
}

TEST_P(RotatePoints, ShiftsCyclically) {
  const PointList source = points({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  EXPECT_EQ(rotated(source, GetParam().offset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, RotatePoints,
    ::testing::Values(RotateCase{1, points({{4, 4}, {1, 1}, {2, 2}, {3, 3}})},
                      RotateCase{-2, points({{3, 3}, {4, 4}, {1, 1}, {2, 2}})},
                      RotateCase{5, points({{4, 4}, {1, 1}, {2, 2}, {3, 3}})},
                      RotateCase{-5, points({{2, 2}, {3, 3}, {4, 4}, {1, 1}})},
                      RotateCase{0, points({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
                      RotateCase{4, points({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
                      // The extreme offsets must not overflow while the index
                      // is formed: INT_MIN = -2^31 is a multiple of 4.
                      RotateCase{INT_MIN, points({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
                      RotateCase{INT_MAX, points({{2, 2}, {3, 3}, {4, 4}, {1, 1}})}));

TEST(RotatePointsEdges, EmptyListStaysEmptyForAnyOffset) {
  // A remainder by a length of zero is undefined, so the empty list has to be handled before the
  // index is formed.
  for (int offset : {0, 1, -1, 7, INT_MIN}) EXPECT_TRUE(rotated({}, offset).empty());
}

TEST(RotatePointsEdges, OddLengthsWrapNegativeRemainders) {
  const PointList source = points({{1, 0}, {2, 0}, {3, 0}});
  // In C++ -4 % 3 is -1, which has to be brought back into 0 to 2 before it can serve as an index.
  // Offsets -4 and 2 are the same turn for three entries, so both put (2,0) first.
  EXPECT_EQ(rotated(source, -4), points({{2, 0}, {3, 0}, {1, 0}}));
  EXPECT_EQ(rotated(source, 2), points({{2, 0}, {3, 0}, {1, 0}}));
}

}  // namespace
}  // namespace ostrel
