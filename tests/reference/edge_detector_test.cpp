#include "reference/edge_detector.h"

#include <gtest/gtest.h>

#include <set>

#include "support/image_fixture.h"

namespace ostrel::reference {
namespace {

constexpr int W = 21;
constexpr int H = 15;

test::Image edgesOf(const test::Image &smooth) {
  test::Image edges(smooth.width, smooth.height, 77);
  test::Image scratch(smooth.width, smooth.height, 0);
  detectEdges(smooth.data(), edges.data(), scratch.data(), smooth.width, smooth.height);
  return edges;
}

std::set<int> markedColumns(const test::Image &edges, int row) {
  std::set<int> columns;
  for (int x = 0; x < edges.width; ++x)
    if (edges.at(x, row) == 255) columns.insert(x);
  return columns;
}

std::set<int> markedRows(const test::Image &edges, int column) {
  std::set<int> rows;
  for (int y = 0; y < edges.height; ++y)
    if (edges.at(column, y) == 255) rows.insert(y);
  return rows;
}

// A step from `before` to `after`. With `ribbed`, every second line along
// the step (rows for a vertical step, columns for a horizontal one) holds
// after - 1 instead: the gradient across the step then drops by 2 (4 x the
// difference - 2, since the Sobel weights of the lines sum to 4 and the
// ribs give 1 + 1 or 2 less), while along the step it stays 0. Below the
// clip at 255 every magnitude is even (gx + gy weighs each neighbour by an
// even number), so 118 and 120, 38 and 40 are the neighbours of the
// thresholds.
struct StepCase {
  std::uint8_t before, after;
  bool ribbed;
  bool marked;
};

std::uint8_t stepValue(const StepCase &c, int alongLine) {
  return c.ribbed && alongLine % 2 == 1 ? c.after - 1 : c.after;
}

class Step : public ::testing::TestWithParam<StepCase> {};

// A step between column 9 (before) and column 10 (after).
TEST_P(Step, VerticalStepMarksBothSidesOrNothing) {
  const StepCase c = GetParam();
  test::Image smooth(W, H, c.before);
  for (int y = 0; y < H; ++y)
    for (int x = 10; x < W; ++x) smooth.set(x, y, stepValue(c, y));
  const test::Image edges = edgesOf(smooth);
  const std::set<int> expected = c.marked ? std::set<int>{9, 10} : std::set<int>{};
  for (int y = 3; y <= H - 4; ++y) EXPECT_EQ(markedColumns(edges, y), expected) << "row " << y;
}

// The same step turned: rows 7 (before) and 8 (after).
TEST_P(Step, HorizontalStepMarksBothSidesOrNothing) {
  const StepCase c = GetParam();
  test::Image smooth(W, H, c.before);
  for (int y = 8; y < H; ++y)
    for (int x = 0; x < W; ++x) smooth.set(x, y, stepValue(c, x));
  const test::Image edges = edgesOf(smooth);
  const std::set<int> expected = c.marked ? std::set<int>{7, 8} : std::set<int>{};
  for (int x = 3; x <= W - 4; ++x) EXPECT_EQ(markedRows(edges, x), expected) << "column " << x;
}

INSTANTIATE_TEST_SUITE_P(Cases, Step,
                         ::testing::Values(StepCase{100, 130, false, true},   // m = 120, strong
                                           StepCase{200, 0, false, true},     // clipped at 255
                                           StepCase{100, 129, false, true},   // weak, bright side
                                           StepCase{50, 79, false, false},    // weak, all dark
                                           StepCase{100, 109, false, false},  // below 40
                                           StepCase{90, 90, false, false},    // uniform
                                           // On each threshold, and nothing above 120 nearby
                                           // unless named:
                                           StepCase{0, 30, false, true},       // m = 120: strong
                                           StepCase{0, 30, true, false},       // 118: weak, dark
                                           StepCase{121, 131, false, true},    // 40, bright: kept
                                           StepCase{121, 131, true, false},    // 38, bright: not
                                           StepCase{100, 121, false, true},    // 84, 121 bright
                                           StepCase{99, 120, false, false}));  // 84, 120 is not

TEST(DetectEdges, OutermostThreeRowsAndColumnsAreZero) {
  test::Image smooth(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      smooth.set(x, y, static_cast<std::uint8_t>(((x * 37) ^ (y * 91)) & 255));
  const test::Image edges = edgesOf(smooth);
  int inner = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool border = x <= 2 || y <= 2 || x >= W - 3 || y >= H - 3;
      for (int byte = 0; byte < 3; ++byte) {
        const std::uint8_t v = edges.at(x, y, byte);
        EXPECT_TRUE(v == 0 || v == 255);
        if (border) {
          EXPECT_EQ(v, 0) << x << "," << y;
        }
      }
      if (!border && edges.at(x, y) == 255) ++inner;
    }
  }
  EXPECT_GT(inner, 0);  // the pattern does produce edges inside
}

TEST(DetectEdges, TinyFramesGiveZerosAndSevenBySevenAtMostTheCentre) {
  for (int size : {1, 3, 6, 7}) {
    test::Image smooth(size, size, 0);
    smooth.set(size / 2, size / 2, 255);
    if (size > 2) smooth.set(size / 2 + 1, size / 2, 255);
    const test::Image edges = edgesOf(smooth);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (!(size == 7 && x == 3 && y == 3)) {
          EXPECT_EQ(edges.at(x, y), 0) << size;
        }
  }
}

TEST(DetectEdges, DiagonalStepKeepsOnlyTheRidge) {
  // Brightness grows along x + y: the gradient points along the diagonal and
  // the suppression compares the diagonal neighbours (angle 45 degrees).
  test::Image smooth(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) smooth.set(x, y, x + y >= 16 ? 20 : 200);
  test::Image edges = edgesOf(smooth);
  test::Image scratch(W, H);
  sobelMagnitude(smooth.data(), scratch.data(), W, H);
  for (int y = 3; y <= H - 4; ++y) {
    for (int x = 3; x <= W - 4; ++x) {
      const int m = scratch.at(x, y);
      const bool ridge = m >= 120 && m >= scratch.at(x + 1, y - 1) && m >= scratch.at(x - 1, y + 1);
      EXPECT_EQ(edges.at(x, y), ridge ? 255 : 0) << x << "," << y;
    }
  }
}

TEST(SobelMagnitude, WritesOnlyOneInsideTheFrame) {
  test::Image smooth(6, 5, 0);
  smooth.fillRect(3, 0, 5, 4, 200);
  test::Image scratch(6, 5, 7);
  sobelMagnitude(smooth.data(), scratch.data(), 6, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
      const int expected = !inside ? 7 : (x == 2 || x == 3) ? 255 : 0;
      EXPECT_EQ(scratch.at(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ostrel::reference
