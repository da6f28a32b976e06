// The follower's step rule, read from the table and the neighbour offsets
// the follower itself reads (contour/step_table.h).
#include "contour/step_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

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

TEST(StepTable, VisitsEachOfTheEightNeighboursOnce) {
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < neighbourCount; ++i) {
    const int dx = neighbourDx[i], dy = neighbourDy[i];
    EXPECT_LE(std::abs(dx), 1) << i;
    EXPECT_LE(std::abs(dy), 1) << i;
    EXPECT_FALSE(dx == 0 && dy == 0) << i;
    seen.insert({dx, dy});
  }
  EXPECT_EQ(seen.size(), 8u);
}

// The stated properties, which fix every entry of the table: from a pixel
// anywhere in a sector, a step to a neighbour is allowed exactly when it
// takes the pixel farther from the anchor (|dx| + |dy| grows), and then the
// entry is the neighbour's true sector. Every offset within 4 pixels of the
// anchor, so each sector is met at several places.
TEST(StepTable, AllowsExactlyTheStepsAwayFromTheAnchorAndNamesTheirSector) {
  for (int px = -4; px <= 4; ++px) {
    for (int py = -4; py <= 4; ++py) {
      const int state = sectorOf(px, py);
      for (int i = 0; i < neighbourCount; ++i) {
        const int nx = px + neighbourDx[i], ny = py + neighbourDy[i];
        const bool away = std::abs(nx) + std::abs(ny) > std::abs(px) + std::abs(py);
        const int entry = stepTable[stepRow(state)][i];
        EXPECT_EQ(entry != stepBarred, away) << "from " << px << "," << py << " neighbour " << i;
        if (away) {
          EXPECT_EQ(entry, sectorOf(nx, ny)) << "from " << px << "," << py << " neighbour " << i;
        }
      }
    }
  }
}

TEST(StepTable, OtherStatesAllowNothing) {
  for (int state : {-1, 9, 100}) {
    ASSERT_EQ(stepRow(state), foreignStateRow) << state;
    for (int i = 0; i < neighbourCount; ++i)
      EXPECT_EQ(stepTable[stepRow(state)][i], stepBarred) << state << " neighbour " << i;
  }
}

}  // namespace
}  // namespace ostrel
