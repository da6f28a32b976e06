#include "contour/step_code.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

// The sector of an offset from the anchor: 0 the anchor, 1 straight below,
// 2 straight above, 3 straight left, 4 straight right, 5 lower left, 6 lower
// right, 7 upper left, 8 upper right (y grows downward).
int sectorOf(int dx, int dy) {
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return dy > 0 ? 1 : 2;
  if (dy == 0) return dx < 0 ? 3 : 4;
  if (dx < 0) return dy > 0 ? 5 : 7;
  return dy > 0 ? 6 : 8;
}

// The stated properties, which fix every entry of the table: from a pixel
// anywhere in a sector, a step to a neighbour is allowed exactly when it
// takes the pixel farther from the anchor (|dx| + |dy| grows), and then the
// code given is the neighbour's true sector. Every offset within 4 pixels of
// the anchor, so each sector is met at several places.
TEST(StepCode, AllowsExactlyTheStepsAwayFromTheAnchorAndNamesTheirSector) {
  for (int px = -4; px <= 4; ++px) {
    for (int py = -4; py <= 4; ++py) {
      const int state = sectorOf(px, py);
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          if (dx == 0 && dy == 0) continue;
          const int nx = px + dx, ny = py + dy;
          const bool away = std::abs(nx) + std::abs(ny) > std::abs(px) + std::abs(py);
          int code = 99;
          const bool allowed = stepCode(state, dx, dy, code);
          EXPECT_EQ(allowed, away) << "from " << px << "," << py << " step " << dx << "," << dy;
          if (allowed) {
            EXPECT_EQ(code, sectorOf(nx, ny))
                << "from " << px << "," << py << " step " << dx << "," << dy;
          }
        }
      }
    }
  }
}

TEST(StepCode, OtherStatesAndOffsetsAllowNothing) {
  for (int state : {-1, 9, 100}) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        int code = 0;
        EXPECT_FALSE(stepCode(state, dx, dy, code)) << state << " " << dx << " " << dy;
      }
    }
  }
  int code = 0;
  for (int state = 0; state < 9; ++state) {
    EXPECT_FALSE(stepCode(state, 0, 0, code));
    EXPECT_FALSE(stepCode(state, 2, 0, code));
    EXPECT_FALSE(stepCode(state, 0, -2, code));
  }
}

}  // namespace
}  // namespace ostrel
