// The tolerant quadrilateral fit: outlines an occluder or the frame's border
// changed still give the square whose four sides run along most of them;
// shapes that are no square with a small part hidden give nothing.
#include "detect/quad_from_sides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ostrel::test {
namespace {

// A closed chain of 8-neighbour steps through the given vertices, clockwise
// on the image as the tracer runs.
std::vector<OutlinePixel> chainThrough(const std::vector<OutlinePixel> &corners) {
  std::vector<OutlinePixel> out;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    OutlinePixel a = corners[k];
    const OutlinePixel b = corners[(k + 1) % corners.size()];
    // Bresenham-like: step along the larger axis, the other as needed.
    const int dx = b.x - a.x, dy = b.y - a.y, steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < steps; ++i)
      out.push_back({a.x + static_cast<int>(std::lround(double(dx) * i / steps)),
                     a.y + static_cast<int>(std::lround(double(dy) * i / steps))});
  }
  return out;
}

struct Fit {
  bool found = false;
  Quad quad;
  int hidden = -1;
};

Fit fitSides(const std::vector<OutlinePixel> &outline, int width = 400, int height = 400) {
  QuadFitScratch polygon;
  SidesScratch scratch;
  std::int64_t work = 0;
  Fit f;
  f.found = simplifyOutline(outline, outlineTolerance, mostSideVertices, polygon, work) &&
            fitQuadFromSides(outline, polygon, width, height, scratch, f.quad, f.hidden, work);
  return f;
}

// Each corner of the expected square (any order) has a found corner near it.
void expectCorners(const Quad &q, const std::vector<Vec2> &expected, double tolerance) {
  for (const Vec2 &e : expected) {
    double nearest = 1e9;
    for (const Vec2 &c : q.corner) nearest = std::min(nearest, std::hypot(c.x - e.x, c.y - e.y));
    EXPECT_LT(nearest, tolerance) << "corner (" << e.x << ", " << e.y << ")";
  }
}

struct SquareCase {
  const char *name;
  std::vector<OutlinePixel> outline;
};

class ChangedSquare : public ::testing::TestWithParam<SquareCase> {};

TEST_P(ChangedSquare, GivesTheSquareBehindIt) {
  // The square (100, 100) - (200, 200), clockwise on the image.
  const Fit f = fitSides(chainThrough(GetParam().outline));
  ASSERT_TRUE(f.found);
  EXPECT_EQ(f.hidden, -1);
  expectCorners(f.quad, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 2.0);
  EXPECT_TRUE(isUsableQuad(f.quad, 3.0));  // counter-clockwise, as fitQuad gives it
}

INSTANTIATE_TEST_SUITE_P(
    Occluded, ChangedSquare,
    ::testing::Values(
        // A dark finger merged with the ring, coming in over the top side
        // near a corner: the outline runs out along it and back.
        SquareCase{"fingerOut",
                   {{100, 100},
                    {160, 100},
                    {150, 20},
                    {172, 17},
                    {182, 100},
                    {200, 100},
                    {200, 200},
                    {100, 200}}},
        // A light blob over a corner: the outline cuts across it.
        SquareCase{"cornerBitten", {{100, 100}, {170, 100}, {200, 125}, {200, 200}, {100, 200}}},
        // A light finger cutting the ring: the outline runs in through the
        // cut, round the inner outline and out again.
        SquareCase{"ringCut",
                   {{100, 100},
                    {140, 100},
                    {140, 125},
                    {125, 125},
                    {125, 175},
                    {175, 175},
                    {175, 125},
                    {152, 125},
                    {152, 100},
                    {200, 100},
                    {200, 200},
                    {100, 200}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuadFromSides, CornersBeyondTheFramesBorderWhereTheSidesMeet) {
  // A diamond whose left corner lies outside: the outline runs along the
  // left border; that stretch is no side.
  const Fit f = fitSides(chainThrough({{0, 180}, {0, 140}, {60, 80}, {140, 160}, {60, 240}}));
  ASSERT_TRUE(f.found);
  EXPECT_EQ(f.hidden, -1);
  expectCorners(f.quad, {{-20, 160}, {60, 80}, {140, 160}, {60, 240}}, 2.0);
}

TEST(QuadFromSides, ASideWhollyBeyondTheBorderStandsOnTheBorderForNow) {
  // The left side lies outside the frame: the border's stretch stands for
  // it and is reported as the hidden side.
  const Fit f = fitSides(chainThrough({{0, 100}, {90, 100}, {90, 200}, {0, 200}}));
  ASSERT_TRUE(f.found);
  ASSERT_GE(f.hidden, 0);
  const Vec2 a = f.quad.corner[f.hidden], b = f.quad.corner[(f.hidden + 1) & 3];
  EXPECT_NEAR(a.x, 0, 1.0);
  EXPECT_NEAR(b.x, 0, 1.0);
  expectCorners(f.quad, {{0, 100}, {90, 100}, {90, 200}, {0, 200}}, 2.0);
}

struct ShapeCase {
  const char *name;
  std::vector<OutlinePixel> outline;
};

class NotASquare : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NotASquare, GivesNothing) { EXPECT_FALSE(fitSides(chainThrough(GetParam().outline)).found); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, NotASquare,
    ::testing::Values(ShapeCase{"triangle", {{100, 100}, {200, 100}, {150, 200}}},
                      // Half the square bitten away: too much of two sides is missing.
                      ShapeCase{
                          "lShape",
                          {{100, 100}, {140, 100}, {140, 160}, {200, 160}, {200, 200}, {100, 200}}},
                      // Two of the square's sides hidden nearly entirely.
                      ShapeCase{"twoSidesGone", {{100, 100}, {200, 100}, {110, 190}, {100, 200}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuadFromSides, ACircleIsNoSquare) {
  std::vector<OutlinePixel> circle;
  for (int i = 0; i < 600; ++i) {
    const double a = 2 * 3.14159265358979 * i / 600;
    const OutlinePixel p{static_cast<int>(std::lround(200 + 60 * std::cos(a))),
                         static_cast<int>(std::lround(200 + 60 * std::sin(a)))};
    if (circle.empty() || p.x != circle.back().x || p.y != circle.back().y) circle.push_back(p);
  }
  EXPECT_FALSE(fitSides(circle).found);
}

}  // namespace
}  // namespace ostrel::test
