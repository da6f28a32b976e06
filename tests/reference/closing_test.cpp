/*
 * Checks dilation and erosion on small synthetic images, first chained into a closing and then
 * separately. The closing must join gaps of up to two pixels in a straight line without thickening
 * it. The separate tests pin down which destination pixels are written and that erosion needs a
 * full 3 x 3 neighbourhood.
 */
#include "reference/closing.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/image_fixture.h"

namespace ostrel::reference {
namespace {

constexpr int W = 24;
constexpr int H = 12;

// Dilation leaves the frame of `scratch` at 0, so erosion clears pixels next to the frame. Test
// shapes therefore keep their distance from it.
test::Image closed(const test::Image &edges) {
  test::Image scratch(edges.width, edges.height, 0);
  test::Image out = edges;
  dilate(edges.data(), scratch.data(), edges.width, edges.height);
  erode(scratch.data(), out.data(), edges.width, edges.height);
  return out;
}

// A horizontal line on row 6 from column 4 to 19 with `gap` pixels missing
// from column 10 on.
test::Image lineWithGap(int gap, std::uint8_t value = 255) {
  test::Image edges(W, H);
  for (int x = 4; x <= 19; ++x)
    if (x < 10 || x >= 10 + gap) edges.set(x, 6, value);
  return edges;
}

// Reduces pixels to 0 or 1, so rows compare by shape, whatever non-zero value was drawn.
std::vector<int> row(const test::Image &image, int y) {
  std::vector<int> values;
  for (int x = 0; x < image.width; ++x) values.push_back(image.at(x, y) ? 1 : 0);
  return values;
}

// With a gap of 2, columns 9 and 12 grow over 10 and 11. With a gap of 3, column 11 stays clear
// and erosion takes 10 and 12 away again.
TEST(Closing, BridgesGapsOfOneAndTwoButNotThree) {
  const std::vector<int> full = row(lineWithGap(0), 6);
  EXPECT_EQ(row(closed(lineWithGap(1)), 6), full);
  EXPECT_EQ(row(closed(lineWithGap(2)), 6), full);
  EXPECT_EQ(row(closed(lineWithGap(3)), 6), row(lineWithGap(3), 6));
  for (int gap : {0, 1, 2, 3}) {
    const test::Image out = closed(lineWithGap(gap));
    EXPECT_EQ(row(out, 5), std::vector<int>(W, 0));
    EXPECT_EQ(row(out, 7), std::vector<int>(W, 0));
  }
}

TEST(Closing, TreatsAnyNonZeroByteAsSet) {
  for (std::uint8_t v : {1, 128}) {
    const test::Image out = closed(lineWithGap(1, v));
    for (int x = 4; x <= 19; ++x) EXPECT_EQ(out.at(x, 6), 255) << int(v) << " at " << x;
  }
}

// Dilating (7, 5) and (9, 7) covers the missing (8, 6) but not its neighbours (9, 5) and (7, 7),
// so erosion reopens the gap.
TEST(Closing, DiagonalGapStaysOpenAndIsolatedPixelsSurvive) {
  test::Image edges(W, H);
  for (int i = 0; i < 7; ++i)
    if (i != 3) edges.set(5 + i, 3 + i, 255);
  edges.set(18, 5, 255);
  const test::Image out = closed(edges);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) EXPECT_EQ(out.at(x, y) != 0, edges.at(x, y) != 0) << x << "," << y;
}

TEST(Closing, LeavesTheOnePixelFrameOfTheDestination) {
  test::Image source(7, 6, 255);
  test::Image destination(7, 6, 9);
  dilate(source.data(), destination.data(), 7, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 4;
      for (int byte = 0; byte < 3; ++byte) EXPECT_EQ(destination.at(x, y, byte), inside ? 255 : 9);
    }
  }
  test::Image tiny(2, 5, 255);
  test::Image tinyOut(2, 5, 9);
  erode(tiny.data(), tinyOut.data(), 2, 5);
  // Two columns have no interior, so all 2 x 5 x 3 = 30 bytes keep their preset.
  EXPECT_EQ(tinyOut.bytes, std::vector<std::uint8_t>(30, 9));
}

TEST(Erode, NeedsAllNineSet) {
  test::Image source(5, 5, 255);
  test::Image destination(5, 5, 0);
  erode(source.data(), destination.data(), 5, 5);
  EXPECT_EQ(destination.at(2, 2), 255);
  // (4, 4) is a neighbour of (3, 3) but lies outside the neighbourhood of (2, 2), which ends at 3.
  source.set(4, 4, 0);
  erode(source.data(), destination.data(), 5, 5);
  EXPECT_EQ(destination.at(2, 2), 255);
  EXPECT_EQ(destination.at(3, 3), 0);
}

}  // namespace
}  // namespace ostrel::reference
