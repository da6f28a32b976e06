/*
 * Checks the 5 x 5 smoothing on flat images, on a single bright byte and on frames of several
 * sizes, with a preset destination that shows which pixels were written.
 */
#include "reference/gaussian_smooth.h"

#include <gtest/gtest.h>

#include "support/image_fixture.h"

namespace ostrel::reference {
namespace {

// Differs from every value the tests expect to be written, so a skipped pixel cannot pass as a
// smoothed one.
constexpr std::uint8_t untouched = 201;

TEST(GaussianSmooth, UniformRegionKeepsItsValue) {
  for (std::uint8_t v : {0, 1, 128, 254, 255}) {
    test::Image gray(9, 8, v);
    test::Image smooth(9, 8, untouched);
    gaussianSmooth(gray.data(), smooth.data(), 9, 8);
    for (int y = 2; y <= 5; ++y)
      for (int x = 2; x <= 6; ++x) EXPECT_EQ(smooth.at(x, y), v);
  }
}

// Results are truncated, not rounded: the weight 16 gives 16 * 255 / 273 = 14.9 and is stored as
// 14. The corner weight 1 gives 0.93 and vanishes.
TEST(GaussianSmooth, ImpulseGivesTheKernelDividedBy273) {
  test::Image gray(11, 11);
  // The zeros expected in bytes 0 and 2 show that the bytes of a pixel are smoothed independently.
  gray.at(5, 5, 1) = 255;  // one byte only: the other two stay 0
  test::Image smooth(11, 11, untouched);
  gaussianSmooth(gray.data(), smooth.data(), 11, 11);
  const int expected[5][5] = {
      {0, 3, 6, 3, 0}, {3, 14, 24, 14, 3}, {6, 24, 38, 24, 6}, {3, 14, 24, 14, 3}, {0, 3, 6, 3, 0}};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      EXPECT_EQ(smooth.at(5 + dx, 5 + dy, 1), expected[dy + 2][dx + 2]) << dx << "," << dy;
      EXPECT_EQ(smooth.at(5 + dx, 5 + dy, 0), 0);
      EXPECT_EQ(smooth.at(5 + dx, 5 + dy, 2), 0);
    }
  }
}

// Which pixels a frame of the given size writes: only those two pixels inside.
TEST(GaussianSmooth, WritesOnlyPixelsTwoInsideTheFrame) {
  struct Size {
    int w, h;
  };
  // A 5 x 5 frame has one pixel to write, (2, 2), and 13 x 5 has nine in row 2. Any side below 5
  // leaves none.
  for (Size s : {Size{5, 5}, Size{4, 9}, Size{9, 4}, Size{1, 1}, Size{6, 7}, Size{13, 5}}) {
    test::Image gray(s.w, s.h, 10);
    test::Image smooth(s.w, s.h, untouched);
    gaussianSmooth(gray.data(), smooth.data(), s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        const bool inside = x >= 2 && x <= s.w - 3 && y >= 2 && y <= s.h - 3;
        for (int byte = 0; byte < 3; ++byte)
          EXPECT_EQ(smooth.at(x, y, byte), inside ? 10 : untouched)
              << s.w << "x" << s.h << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::reference
