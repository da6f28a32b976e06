// The host's mistakes: every one returns 0, leaves the outputs untouched and
// leaves the library usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ostrel/ostrel.h"
#include "support/untouched_outputs.h"

namespace {

using Outputs = ostrel::test::PresetCorners;

// The cast comes first, so the products are done in size_t.
std::vector<std::uint8_t> frame(int w, int h, std::uint8_t fill = 128) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, fill);
}

class Boundary : public ::testing::Test {
 protected:
  // Runs after a failed test too, so the next one starts uninitialised.
  void TearDown() override { finishOstrel(); }
};

// Covers both uninitialised states: before initOstrel and after finishOstrel.
TEST_F(Boundary, FindPatternWithoutInitialisationReturnsZero) {
  const auto image = frame(32, 24);
  Outputs out;
  EXPECT_EQ(findPattern(out.x.data(), out.y.data(), image.data(), 32, 24), 0);
  initOstrel(32, 24);
  finishOstrel();
  EXPECT_EQ(findPattern(out.x.data(), out.y.data(), image.data(), 32, 24), 0);
  EXPECT_TRUE(out.untouched());
}

TEST_F(Boundary, SizeOtherThanInitialisedReturnsZero) {
  initOstrel(32, 24);
  const auto big = frame(64, 48);
  Outputs out;
  struct Size {
    int w, h;
  };
  // 24 x 32 has as many pixels as 32 x 24, so comparing areas would not be enough; 64 x 48 is the
  // buffer's real size and is refused all the same.
  for (Size s :
       {Size{31, 24}, Size{32, 25}, Size{24, 32}, Size{64, 48}, Size{0, 24}, Size{32, -24}}) {
    EXPECT_EQ(findPattern(out.x.data(), out.y.data(), big.data(), s.w, s.h), 0)
        << s.w << "x" << s.h;
  }
  EXPECT_TRUE(out.untouched());
}

TEST_F(Boundary, NullPointersReturnZero) {
  initOstrel(16, 16);
  const auto image = frame(16, 16);
  Outputs out;
  // One pointer is null in each call, so no check can stand in for another.
  EXPECT_EQ(findPattern(nullptr, out.y.data(), image.data(), 16, 16), 0);
  EXPECT_EQ(findPattern(out.x.data(), nullptr, image.data(), 16, 16), 0);
  EXPECT_EQ(findPattern(out.x.data(), out.y.data(), nullptr, 16, 16), 0);
  EXPECT_TRUE(out.untouched());
}

TEST_F(Boundary, UnacceptableSizesLeaveTheLibraryUninitialised) {
  struct Size {
    std::int32_t w, h;
  };
  const auto image = frame(8, 8);
  // At three bytes a pixel, 65535 x 10923 takes 2147516415 bytes, past the limit of 2147483647;
  // 10922 rows would still fit.
  for (Size s : {Size{0, 0}, Size{0, 10}, Size{10, 0}, Size{-1, 5}, Size{5, -1}, Size{INT32_MIN, 3},
                 Size{40000, 20000},  // 2.4e9 bytes: past 32 bits
                 Size{65535, 10923},  // one row past the 32-bit limit
                 Size{65536, 1},      // wider than a position can hold
                 Size{1, 70000}, Size{INT32_MAX, INT32_MAX}}) {
    // A working state comes first, so that a refused size has something to end.
    initOstrel(8, 8);
    initOstrel(s.w, s.h);  // releases the 8 x 8 buffers first
    Outputs out;
    EXPECT_EQ(findPattern(out.x.data(), out.y.data(), image.data(), 8, 8), 0);
    // The image holds just 8 x 8 pixels, so a larger claimed size must be refused before any pixel
    // is read.
    EXPECT_EQ(findPattern(out.x.data(), out.y.data(), image.data(), s.w, s.h), 0);
    EXPECT_TRUE(out.untouched()) << s.w << "x" << s.h;
  }
}

TEST_F(Boundary, ReinitialisingReplacesTheSize) {
  initOstrel(16, 16);
  initOstrel(20, 10);
  const auto small = frame(16, 16);
  const auto wide = frame(20, 10);
  Outputs out;
  EXPECT_EQ(findPattern(out.x.data(), out.y.data(), small.data(), 16, 16), 0);
  // This is the current size; the frame is uniform and holds no marker, so the answer is again 0.
  EXPECT_EQ(findPattern(out.x.data(), out.y.data(), wide.data(), 20, 10), 0);
  EXPECT_TRUE(out.untouched());
}

TEST_F(Boundary, FinishWithoutInitialiseDoesNothing) {
  // There is no value to compare: the test passes by getting through the repeated calls.
  finishOstrel();
  finishOstrel();
  initOstrel(8, 8);
  finishOstrel();
  finishOstrel();
  SUCCEED();
}

TEST_F(Boundary, TinyAndUniformFramesReturnZero) {
  for (int w : {1, 2, 5, 6, 7, 9}) {
    for (int h : {1, 4, 6, 7, 11}) {
      initOstrel(w, h);
      // Each size gets its own grey, from 21 to 191, so the sum stays within a byte.
      const auto image = frame(w, h, static_cast<std::uint8_t>(w * 20 + h));
      Outputs out;
      EXPECT_EQ(findPattern(out.x.data(), out.y.data(), image.data(), w, h), 0);
      EXPECT_TRUE(out.untouched()) << w << "x" << h;
      finishOstrel();
    }
  }
}

}  // namespace
