/*
 * Checks how orientCorners chooses the leading corner of two nested corner lists, and how
 * pairShapes applies this to a list of shapes. The second list is first put into the order of the
 * first by nearest corner. For each pair one pixel is then sampled beyond the first list's corner,
 * by half the step from its partner to it, and both lists turn together until the pair with the
 * darkest sample leads. The cases paint a few pixels on a uniform 64 by 48 frame, so that sample
 * positions, the darkness sum and the frame's limits each decide a result.
 */
#include "marker/orientation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "support/image_fixture.h"
#include "support/points.h"

namespace ostrel {
namespace {

using test::points;

// The test image as the packed RGB frame it is.
ImageView frameOf(const test::Image &image) {
  return packedRgbView(image.data(), image.width, image.height);
}

struct Pixel {
  int x, y;
  std::uint8_t r, g, b;
};

struct OrientCase {
  const char *name;
  PointList first;
  PointList second;
  std::vector<Pixel> marks;  // pixels that differ from the (200, 200, 200) frame
  PointList expectedFirst;
  // Where the lengths agree, both lists turn by the same amount, so entry i of one still partners
  // entry i of the other.
  PointList expectedSecond;
};

// Each corner lies 5 away from its innerSquare partner in x and in y, and 5 / 2 truncates to 2.
// The first sample is therefore at x = 20 + (20 - 25) / 2 = 18 and y = 10 + (10 - 15) / 2 = 8.
const PointList square = points({{20, 10}, {40, 10}, {40, 30}, {20, 30}});
const PointList innerSquare = points({{25, 15}, {35, 15}, {35, 25}, {25, 25}});

class OrientCorners : public ::testing::TestWithParam<OrientCase> {};

TEST_P(OrientCorners, StartsBothListsAtTheDarkestSample) {
  const OrientCase &c = GetParam();
  // An unpainted pixel sums to 600 over its three bytes, so a painted one wins by a smaller sum.
  // Even a white pixel, at 765, would stay below the 1000 of a sample outside the frame.
  test::Image image(64, 48, 200);
  for (const Pixel &p : c.marks) image.setRgb(p.x, p.y, p.r, p.g, p.b);
  // orientCorners reorders both lists in place, so it gets copies of the const case.
  PointList first = c.first, second = c.second, matched;
  orientCorners(first, second, frameOf(image), matched);
  EXPECT_EQ(first, c.expectedFirst);
  EXPECT_EQ(second, c.expectedSecond);
}

// With (42, 32) painted the sums are 600, 600, 30, 600, so index 2 leads: (40, 30) outside and
// (35, 25) inside. Equal sums keep the lowest index. In HalfTruncatesTowardZero the black pixel at
// (18, 8) is not sampled, so the 450 at (42, 8) wins and index 1 leads. In AllSamplesOutside the
// first sample is at 1 + (1 - 20) / 2 = -8 in both directions; with no winner the last entry moves
// to the front, the same turn as rotatePointsInPlace with offset 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientCorners,
    ::testing::Values(
        // Samples (18,8), (42,8), (42,32), (18,32); the third is dark.
        OrientCase{"DarkThirdSample",
                   square,
                   innerSquare,
                   {{42, 32, 10, 10, 10}},
                   points({{40, 30}, {20, 30}, {20, 10}, {40, 10}}),
                   points({{35, 25}, {25, 25}, {25, 15}, {35, 15}})},
        OrientCase{"MatchingRestoresPairsFirst",
                   square,
                   points({{35, 25}, {25, 15}, {25, 25}, {35, 15}}),
                   {{42, 32, 10, 10, 10}},
                   points({{40, 30}, {20, 30}, {20, 10}, {40, 10}}),
                   points({{35, 25}, {25, 25}, {25, 15}, {35, 15}})},
        OrientCase{"AllAlikeKeepsIndexZero", square, innerSquare, {}, square, innerSquare},
        // -3 / 2 truncates to -1: the first sample is (19, 9), not (18, 8).
        OrientCase{"HalfTruncatesTowardZero",
                   square,
                   points({{23, 13}, {35, 15}, {35, 25}, {25, 25}}),
                   {{18, 8, 0, 0, 0}, {42, 8, 150, 150, 150}},
                   points({{40, 10}, {40, 30}, {20, 30}, {20, 10}}),
                   points({{35, 15}, {35, 25}, {25, 25}, {23, 13}})},
        OrientCase{"HalfTruncatesTowardZeroDarkTruncatedSample",
                   square,
                   points({{23, 13}, {35, 15}, {35, 25}, {25, 25}}),
                   {{19, 9, 0, 0, 0}, {42, 8, 150, 150, 150}},
                   square,
                   points({{23, 13}, {35, 15}, {35, 25}, {25, 25}})},
        // Darkness 240 against 250: all three bytes count.
        OrientCase{"AllThreeBytesCount",
                   square,
                   innerSquare,
                   {{18, 8, 100, 100, 40}, {42, 32, 0, 0, 250}},
                   square,
                   innerSquare},
        // The first sample (64, 10) is outside the frame and counts as 1000.
        OrientCase{"SampleJustOutside",
                   points({{62, 10}, {40, 10}, {40, 30}, {20, 30}}),
                   points({{58, 10}, {35, 15}, {35, 25}, {25, 25}}),
                   {{63, 10, 0, 0, 0}},
                   points({{40, 10}, {40, 30}, {20, 30}, {62, 10}}),
                   points({{35, 15}, {35, 25}, {25, 25}, {58, 10}})},
        OrientCase{"SampleOnLastColumn",
                   points({{61, 10}, {40, 10}, {40, 30}, {20, 30}}),
                   points({{57, 10}, {35, 15}, {35, 25}, {25, 25}}),
                   {{63, 10, 0, 0, 0}},
                   points({{61, 10}, {40, 10}, {40, 30}, {20, 30}}),
                   points({{57, 10}, {35, 15}, {35, 25}, {25, 25}})},
        // No sample inside the frame: the lists still turn by one place.
        OrientCase{"AllSamplesOutside",
                   points({{1, 1}, {62, 1}, {62, 46}, {1, 46}}),
                   points({{20, 20}, {40, 20}, {40, 30}, {20, 30}}),
                   {},
                   points({{1, 46}, {1, 1}, {62, 1}, {62, 46}}),
                   points({{20, 30}, {20, 20}, {40, 20}, {40, 30}})},
        // Samples below row 0 and right of the last row are outside too.
        OrientCase{"OutsideBelowAndRight",
                   points({{0, 47}, {63, 47}, {63, 0}, {0, 0}}),
                   points({{2, 45}, {61, 45}, {61, 2}, {2, 2}}),
                   {},
                   points({{0, 0}, {0, 47}, {63, 47}, {63, 0}}),
                   points({{2, 2}, {2, 45}, {61, 45}, {61, 2}})},
        OrientCase{"DifferentLengthsUntouched",
                   square,
                   points({{35, 25}, {25, 15}, {25, 25}}),
                   {{42, 32, 0, 0, 0}},
                   square,
                   points({{35, 25}, {25, 15}, {25, 25}})},
        OrientCase{"EmptyListsStayEmpty", {}, {}, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

Shape shapeWith(PointList corners) {
  Shape s;
  s.points = std::move(corners);
  s.isQuad = true;
  // Gives the tests a field besides the corners whose value must survive the pairing.
  s.name = "Quadrilatero";
  return s;
}

TEST(PairShapes, OneShapeIsLeftAlone) {
  test::Image image(64, 48, 200);
  // The dark pixel is where the third corner of square is sampled when innerSquare is its partner,
  // so a turn made by mistake could show as (40, 30) in front. With one shape there is no partner
  // to read.
  image.set(42, 32, 0);
  ShapeList shapes{shapeWith(square)};
  PointList matched;
  pairShapes(shapes, frameOf(image), matched);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].points, square);
}

TEST(PairShapes, OrientsTheFirstTwoAndLeavesTheThird) {
  test::Image image(64, 48, 200);
  image.set(42, 32, 0);
  const PointList third = points({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  // The second shape holds the corners of innerSquare out of order, so matching has to run before
  // sampling. Taken as they stand, the third pair (40, 30) and (25, 25) would be sampled at (47,
  // 32) and miss the dark pixel at (42, 32).
  ShapeList shapes{shapeWith(square), shapeWith(points({{35, 25}, {25, 15}, {25, 25}, {35, 15}})),
                   shapeWith(third)};
  shapes[0].area = 400;
  PointList matched;
  pairShapes(shapes, frameOf(image), matched);
  EXPECT_EQ(shapes[0].points, points({{40, 30}, {20, 30}, {20, 10}, {40, 10}}));
  EXPECT_EQ(shapes[1].points, points({{35, 25}, {25, 25}, {25, 15}, {35, 15}}));
  EXPECT_EQ(shapes[2].points, third);
  EXPECT_EQ(shapes[0].area, 400);  // only the corner lists change
  EXPECT_EQ(shapes[0].name, "Quadrilatero");
}

TEST(PairShapes, EmptyListIsFine) {
  test::Image image(64, 48, 200);
  ShapeList shapes;
  PointList matched;
  // Neither of the first two entries exists here, so the number of shapes has to be tested before
  // either is indexed.
  pairShapes(shapes, frameOf(image), matched);
  EXPECT_TRUE(shapes.empty());
}

}  // namespace
}  // namespace ostrel
