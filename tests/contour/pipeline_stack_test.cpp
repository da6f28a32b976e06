// A whole detection on a large frame, on a thread with a small stack: the
// contour stage's depth must not grow with the frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "ostrel/ostrel.h"
#include "support/image_fixture.h"
#include "support/small_stack.h"

namespace ostrel {
namespace {

// A mid-grey upright square ring on white, its sides 2 * outer and 2 * inner
// pixels long.
test::Image ringFrame(int w, int h, int outer, int inner) {
  test::Image frame(w, h, 255);
  const int cx = w / 2, cy = h / 2;
  for (int y = cy - outer; y < cy + outer; ++y) {
    for (int x = cx - outer; x < cx + outer; ++x) {
      const bool inHole = x >= cx - inner && x < cx + inner && y >= cy - inner && y < cy + inner;
      if (!inHole) frame.set(x, y, 128);
    }
  }
  return frame;
}

TEST(PipelineStack, LargeFrameFindsTheRingOnSmallStack) {
  const test::Image frame = ringFrame(1920, 1080, 300, 150);
  std::array<std::int32_t, 8> outX{}, outY{};
  int found = -1;
  const bool ran = test::runOnSmallStack([&] {
    initOstrel(frame.width, frame.height);
    found = findPattern(outX.data(), outY.data(), frame.data(), frame.width, frame.height);
    finishOstrel();
  });
  ASSERT_TRUE(ran);
  ASSERT_EQ(found, 1);
  // The outer outline's corners lie near those of the ring's outer square,
  // the inner ones near the hole's.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(std::abs(outX[i] - 960), 300, 6) << i;
    EXPECT_NEAR(std::abs(outY[i] - 540), 300, 6) << i;
    EXPECT_NEAR(std::abs(outX[4 + i] - 960), 150, 6) << i;
    EXPECT_NEAR(std::abs(outY[4 + i] - 540), 150, 6) << i;
  }
}

}  // namespace
}  // namespace ostrel
