/*
 * Checks the grey conversion against fixed values for single colours, then over a whole image
 * using the per-colour function that the first test has tied to those values.
 */
#include "reference/grey_conversion.h"

#include <gtest/gtest.h>

#include "filters/filter_rules.h"
#include "support/image_fixture.h"

namespace ostrel::reference {
namespace {

struct GrayCase {
  std::uint8_t r, g, b;
  std::uint8_t expected;
};

class GrayValue : public ::testing::TestWithParam<GrayCase> {};

// The preset 77 is none of the expected results, so an unwritten byte fails. All three bytes must
// hold the grey value, and grayOf must agree with toGray.
TEST_P(GrayValue, TruncatesTheWeightedSum) {
  const GrayCase c = GetParam();
  test::Image image(3, 2);
  test::Image gray(3, 2, 77);
  image.setRgb(1, 1, c.r, c.g, c.b);
  toGray(image.data(), gray.data(), 3, 2);
  for (int byte = 0; byte < 3; ++byte) EXPECT_EQ(gray.at(1, 1, byte), c.expected);
  EXPECT_EQ(grayOf(c.r, c.g, c.b), c.expected);
}

// The values fit weights of 0.3, 0.59 and 0.11: red 255 gives 76.5, stored as 76.
INSTANTIATE_TEST_SUITE_P(Cases, GrayValue,
                         ::testing::Values(GrayCase{255, 255, 255, 255}, GrayCase{0, 0, 0, 0},
                                           GrayCase{255, 0, 0, 76}, GrayCase{0, 255, 0, 150},
                                           GrayCase{0, 0, 255, 28}, GrayCase{100, 0, 0, 30},
                                           GrayCase{0, 100, 0, 59}, GrayCase{0, 0, 100, 11},
                                           // The double sum lands just below 57.
                                           GrayCase{57, 57, 57, 56}));

TEST(ToGray, WritesEveryPixelFromItsOwnColour) {
  test::Image image(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setRgb(x, y, x * 50, y * 100, 255 - x * 40);
  test::Image gray(5, 3, 99);
  toGray(image.data(), gray.data(), 5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t expected = grayOf(x * 50, y * 100, 255 - x * 40);
      for (int byte = 0; byte < 3; ++byte)
        EXPECT_EQ(gray.at(x, y, byte), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ostrel::reference
