/*
 * Feeds a table of closed loops to measureShape and checks the returned verdict together with the
 * fields each outcome writes or leaves alone. The same rows then go to acceptLoop, which must
 * agree with measureShape. Each row holds a loop, the outcome it should reach and the numbers
 * expected on the way. Separate tests cover edges and areas too large for 32-bit arithmetic, and
 * the order of the four corners for many start points and both senses.
 */
#include "shape/measure_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "loops.h"
#include "reference/shape_measure.h"

namespace ostrel {
namespace {

using reference::acceptLoop;
using reference::measureShape;
using test::loop;
using test::rectangleLoop;

// Picks which set of field checks a row gets. Only `accepted` expects measureShape to return true.
enum class Outcome { tooFewPoints, tooSmall, notQuadrilateral, fewerThanFourCorners, accepted };

// Rows are filled by position, so a field added or moved here shifts the values in the whole table
// below.
struct MeasureCase {
  // Becomes part of the GoogleTest name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char *name;
  PointList points;
  Outcome outcome;
  double perimeter;
  double perimeterTolerance;  // 0 where the length is exact
  double area;
  // Middle of the bounding box, rounded down, not the centroid: the triangle (0, 0), (40, 0), (20,
  // 35) expects (20, 17).
  int centerX;
  int centerY;
  // True for loops that run clockwise on the image, whose corners must come out in the opposite
  // order.
  bool reversed;      // for accepted loops
  // Compared as a list, so the first corner matters too: starting at (17, 10) on the top side, the
  // first corner met is (50, 10), and the expected list begins there.
  PointList corners;  // for accepted loops
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MeasureCase.
void PrintTo(const MeasureCase &c, std::ostream *out) { *out << c.name; }

// Shared by both TEST_P bodies, so each row of the one table runs through both.
class MeasureShapeTest : public ::testing::TestWithParam<MeasureCase> {};

// Runs each loop on a record that still carries another loop's flags, once
// with both flags clear and once with both set, to show which fields each
// outcome writes.
TEST_P(MeasureShapeTest, MeasuresDecidesAndOrdersCorners) {
  const MeasureCase &c = GetParam();
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "flags set before" : "flags clear before");
    Shape shape;
    shape.points = c.points;
    shape.isQuad = earlier;
    shape.reversed = earlier;
    // Values that no row expects, so a field left unwritten can be told from one that was
    // measured.
    shape.perimeter = -1.0;
    shape.area = -1.0;
    shape.centerX = 777;
    shape.centerY = 888;
    const bool accepted = measureShape(shape);
    EXPECT_EQ(accepted, c.outcome == Outcome::accepted);

    // Nothing at all may be written here. The zeros in these rows are fillers, and `continue`
    // keeps them from being compared.
    if (c.outcome == Outcome::tooFewPoints) {
      EXPECT_EQ(shape.points, c.points);
      EXPECT_EQ(shape.perimeter, -1.0);
      EXPECT_EQ(shape.area, -1.0);
      EXPECT_EQ(shape.centerX, 777);
      EXPECT_EQ(shape.centerY, 888);
      EXPECT_EQ(shape.name, "");
      EXPECT_EQ(shape.isQuad, earlier);
      EXPECT_EQ(shape.reversed, earlier);
      continue;
    }

    if (c.perimeterTolerance == 0.0)
      EXPECT_EQ(shape.perimeter, c.perimeter);
    else
      EXPECT_NEAR(shape.perimeter, c.perimeter, c.perimeterTolerance);
    // The area is half a whole number, such as 12.5 or 499.5, which a double holds exactly, so no
    // tolerance is needed.
    EXPECT_EQ(shape.area, c.area);
    EXPECT_EQ(shape.centerX, c.centerX);
    EXPECT_EQ(shape.centerY, c.centerY);

    switch (c.outcome) {
      // Both flags keep their earlier values, so after this outcome isQuad may still be true and
      // only the return value tells of the refusal.
      case Outcome::tooSmall:
        EXPECT_EQ(shape.name, "Objeto");
        EXPECT_EQ(shape.isQuad, earlier);
        EXPECT_EQ(shape.reversed, earlier);
        EXPECT_EQ(shape.points, c.points);
        break;
      // Unlike a loop that is too small, this one has isQuad cleared; `reversed` and the points
      // stay as they were.
      case Outcome::notQuadrilateral:
        EXPECT_EQ(shape.name, "Objeto");
        EXPECT_FALSE(shape.isQuad);
        EXPECT_EQ(shape.reversed, earlier);
        EXPECT_EQ(shape.points, c.points);
        break;
      // The input points are not expected back: repeated_corner goes in with five and must come
      // out with fewer than four.
      case Outcome::fewerThanFourCorners:
        EXPECT_EQ(shape.name, "Objeto");
        EXPECT_FALSE(shape.isQuad);
        EXPECT_EQ(shape.reversed, earlier);
        EXPECT_LT(shape.points.size(), 4u);
        break;
      case Outcome::accepted:
        EXPECT_EQ(shape.name, "Quadrilatero");
        EXPECT_TRUE(shape.isQuad);
        EXPECT_EQ(shape.reversed, c.reversed);
        EXPECT_EQ(shape.points, c.corners) << "got " << test::Printed{shape.points};
        break;
      // Not reached, because the branch above has already continued; it keeps the switch complete
      // over Outcome.
      case Outcome::tooFewPoints:
        break;
    }
  }
}

const PointList clockwiseSquare = loop({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
const PointList counterClockwiseSquare = loop({{0, 0}, {0, 40}, {40, 40}, {40, 0}});
// Must stay below the list it copies, since objects at namespace scope in one file are initialised
// in order.
const PointList squareCornersCounterClockwise = counterClockwiseSquare;

// Two rows bracket the area limit: 999 * 1 / 2 = 499.5 is refused and 25 * 20 = 500 is accepted.
// Three others walk the same 40-pixel square from different starts: 0 and 7 pixels along the top
// side pass, 24 pixels along does not.
INSTANTIATE_TEST_SUITE_P(
    Loops, MeasureShapeTest,
    ::testing::Values(
        MeasureCase{"empty", {}, Outcome::tooFewPoints, 0, 0, 0, 0, 0, false, {}},
        MeasureCase{"one_point", loop({{5, 5}}), Outcome::tooFewPoints, 0, 0, 0, 0, 0, false, {}},
        MeasureCase{"two_points",
                    loop({{0, 0}, {90, 90}}),
                    Outcome::tooFewPoints,
                    0,
                    0,
                    0,
                    0,
                    0,
                    false,
                    {}},
        MeasureCase{"short_perimeter",
                    rectangleLoop(10, 10, 14, 14, {10, 10}, true),
                    Outcome::tooSmall,
                    16.0,
                    0.0,
                    16.0,
                    12,
                    12,
                    false,
                    {}},
        MeasureCase{"small_triangle",
                    loop({{0, 0}, {5, 0}, {0, 5}}),
                    Outcome::tooSmall,
                    10.0 + std::sqrt(50.0),
                    1e-12,
                    12.5,
                    2,
                    2,
                    false,
                    {}},
        MeasureCase{"area_just_below_limit",
                    loop({{0, 0}, {999, 0}, {0, 1}}),
                    Outcome::tooSmall,
                    1999.0,
                    0.01,
                    499.5,
                    499,
                    0,
                    false,
                    {}},
        MeasureCase{"area_at_limit", rectangleLoop(0, 0, 25, 20, {0, 0}, true), Outcome::accepted,
                    90.0, 0.0, 500.0, 12, 10, true, loop({{0, 0}, {0, 20}, {25, 20}, {25, 0}})},
        MeasureCase{"unit_steps_from_a_corner", rectangleLoop(10, 10, 50, 50, {10, 10}, true),
                    Outcome::accepted, 160.0, 0.0, 1600.0, 30, 30, true,
                    loop({{10, 10}, {10, 50}, {50, 50}, {50, 10}})},
        MeasureCase{"unit_steps_along_a_side", rectangleLoop(10, 10, 50, 50, {17, 10}, true),
                    Outcome::accepted, 160.0, 0.0, 1600.0, 30, 30, true,
                    loop({{50, 10}, {10, 10}, {10, 50}, {50, 50}})},
        MeasureCase{"unit_steps_too_far_along",
                    rectangleLoop(10, 10, 50, 50, {34, 10}, true),
                    Outcome::notQuadrilateral,
                    160.0,
                    0.0,
                    1600.0,
                    30,
                    30,
                    false,
                    {}},
        MeasureCase{"square_clockwise", clockwiseSquare, Outcome::accepted, 160.0, 0.0, 1600.0, 20,
                    20, true, squareCornersCounterClockwise},
        MeasureCase{"square_counter_clockwise", counterClockwiseSquare, Outcome::accepted, 160.0,
                    0.0, 1600.0, 20, 20, false, squareCornersCounterClockwise},
        MeasureCase{"traced_square_outline", loop({{10, 10}, {40, 13}, {37, 40}, {13, 40}}),
                    Outcome::accepted, 111.47, 0.005, 769.5, 25, 25, true,
                    loop({{10, 10}, {13, 40}, {37, 40}, {40, 13}})},
        MeasureCase{"square_entered_through_a_tail",
                    loop({{5, 35}, {20, 38}, {23, 50}, {50, 47}, {47, 20}, {20, 23}, {20, 32}}),
                    Outcome::notQuadrilateral,
                    133.46,
                    0.005,
                    805.5,
                    27,
                    35,
                    false,
                    {}},
        // Turns like a quadrilateral, but has only three corners.
        MeasureCase{"triangle",
                    loop({{0, 0}, {40, 0}, {20, 35}}),
                    Outcome::fewerThanFourCorners,
                    120.6,
                    0.05,
                    700.0,
                    20,
                    17,
                    false,
                    {}},
        // The repeated corner scores NaN twice, leaving three usable angles.
        MeasureCase{"repeated_corner",
                    loop({{0, 0}, {40, 0}, {40, 0}, {40, 40}, {0, 40}}),
                    Outcome::fewerThanFourCorners,
                    160.0,
                    0.0,
                    1600.0,
                    20,
                    20,
                    false,
                    {}},
        // Far corners of a full-size frame: every shoelace product exceeds
        // 2^31, yet the 32-bit sum wraps back to the true area.
        MeasureCase{"far_corner_of_a_large_frame",
                    loop({{65000, 65000}, {65040, 65000}, {65040, 65040}, {65000, 65040}}),
                    Outcome::accepted, 160.0, 0.0, 1600.0, 65020, 65020, true,
                    loop({{65000, 65000}, {65000, 65040}, {65040, 65040}, {65040, 65000}})}),
    [](const auto &info) { return std::string(info.param.name); });

// The contour search asks acceptLoop, which refuses small loops before
// measuring them: its answer, and the accepted shape, must be measureShape's.
TEST_P(MeasureShapeTest, AcceptLoopGivesMeasureShapesAnswer) {
  const MeasureCase &c = GetParam();
  Shape measured, asked;
  measured.points = asked.points = c.points;
  const bool accepted = measureShape(measured);
  EXPECT_EQ(acceptLoop(asked), accepted);
  // Fields are compared only after acceptance, because a loop refused early by acceptLoop need not
  // carry the measurements that measureShape writes.
  if (accepted) {
    EXPECT_EQ(asked.points, measured.points);
    EXPECT_EQ(asked.perimeter, measured.perimeter);
    EXPECT_EQ(asked.area, measured.area);
    EXPECT_EQ(asked.centerX, measured.centerX);
    EXPECT_EQ(asked.centerY, measured.centerY);
    EXPECT_EQ(asked.name, measured.name);
    EXPECT_EQ(asked.reversed, measured.reversed);
    EXPECT_TRUE(asked.isQuad);
  }
}

// 46340 squared is the largest square below 2^31. An edge of 50000 squares to 2.5e9, so the length
// is right only if the squares are not formed in signed 32 bits.
TEST(MeasureShape, EdgesLongerThan46340PixelsKeepTheirLength) {
  Shape shape;
  shape.points = loop({{0, 0}, {50000, 0}, {0, 50000}});
  measureShape(shape);
  EXPECT_EQ(shape.perimeter, 100000.0 + std::sqrt(5.0e9));
}

TEST(MeasureShape, ShoelaceSumWrapsAt32Bits) {
  // Twice the area is 2.5e9, which a signed 32-bit sum holds as
  // 2.5e9 - 2^32.
  Shape shape;
  shape.points = loop({{0, 0}, {50000, 0}, {0, 50000}});
  measureShape(shape);
  // The wrapped sum is -1794967296; its magnitude halved gives 897483648 where the true area is
  // 1.25e9.
  EXPECT_EQ(shape.area, (4294967296.0 - 2.5e9) * 0.5);
}

TEST(MeasureShape, AcceptedShapesAlwaysCarryFourCounterClockwiseCorners) {
  // Every start and both senses of a few unit-step outlines; whichever pass
  // must leave with four corners turning counter-clockwise on the image.
  int acceptedCount = 0;
  for (const auto &[right, bottom] : {std::pair{50, 50}, std::pair{70, 40}, std::pair{45, 60}}) {
    for (bool clockwise : {true, false}) {
      // Used only as the list of start points, which guarantees that each start passed to
      // rectangleLoop below lies on the outline.
      const PointList outline = rectangleLoop(10, 10, right, bottom, {10, 10}, clockwise);
      for (Point start : outline) {
        Shape shape;
        shape.points =
            rectangleLoop(10, 10, right, bottom, {pointX(start), pointY(start)}, clockwise);
        // Some starts are refused, and which ones is not judged here.
        if (!measureShape(shape)) continue;
        ++acceptedCount;
        // ASSERT rather than EXPECT, because the loop below indexes four points.
        ASSERT_EQ(shape.points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
          const Point a = shape.points[i], b = shape.points[(i + 1) % 4],
                      c = shape.points[(i + 2) % 4];
          const long cross = (long(pointX(b)) - pointX(a)) * (long(pointY(c)) - pointY(a)) -
                             (long(pointY(b)) - pointY(a)) * (long(pointX(c)) - pointX(a));
          // With y pointing down, a negative cross product is a counter-clockwise turn: (10, 10),
          // (10, 50), (50, 50) gives 0 * 40 - 40 * 40 = -1600. The strict comparison also rejects
          // corners in a line or repeated.
          EXPECT_LT(cross, 0) << test::Printed{shape.points};
        }
      }
    }
  }
  // Without this, the test would pass even if every loop were refused.
  EXPECT_GT(acceptedCount, 0);
}

}  // namespace
}  // namespace ostrel
