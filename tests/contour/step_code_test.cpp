#include "contour/step_code.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

constexpr int x = -1;  // the step is not allowed

// Neighbour columns in visiting order: NW, W, SW, N, S, NE, E, SE.
constexpr int columnDx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int columnDy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int expected[9][8] = {
    {7, 3, 5, 2, 1, 8, 4, 6},  // anchor
    {x, 5, 5, x, 1, x, 6, 6},  // straight below
    {7, 7, x, 2, x, 8, 8, x},  // straight above
    {7, 3, 5, 7, 5, x, x, x},  // straight left
    {x, x, x, 8, 6, 8, 4, 6},  // straight right
    {x, 5, 5, x, 5, x, x, x},  // lower left
    {x, x, x, x, 6, x, 6, 6},  // lower right
    {7, 7, x, 7, x, x, x, x},  // upper left
    {x, x, x, 8, x, 8, 8, x},  // upper right
};

TEST(StepCode, MatchesTheSectorTable) {
  for (int state = 0; state < 9; ++state) {
    for (int column = 0; column < 8; ++column) {
      int code = 99;
      const bool allowed = stepCode(state, columnDx[column], columnDy[column], code);
      EXPECT_EQ(allowed, expected[state][column] != x) << state << " " << column;
      if (allowed) {
        EXPECT_EQ(code, expected[state][column]) << state << " " << column;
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

// Every allowed step keeps the neighbour in the sector its code names:
// following codes from the anchor reproduces the sector of each offset.
TEST(StepCode, CodesNameTheSectorOfTheOffset) {
  auto sector = [](int dx, int dy) {
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy > 0 ? 1 : 2;
    if (dy == 0) return dx < 0 ? 3 : 4;
    if (dx < 0) return dy > 0 ? 5 : 7;
    return dy > 0 ? 6 : 8;
  };
  for (int px = -3; px <= 3; ++px) {
    for (int py = -3; py <= 3; ++py) {
      const int state = sector(px, py);
      for (int column = 0; column < 8; ++column) {
        const int nx = px + columnDx[column], ny = py + columnDy[column];
        int code = 0;
        if (!stepCode(state, columnDx[column], columnDy[column], code)) continue;
        EXPECT_EQ(code, sector(nx, ny)) << px << "," << py << " step " << column;
        EXPECT_GT(std::abs(nx) + std::abs(ny), std::abs(px) + std::abs(py));
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
