#include "hard_tally.h"

#include <gtest/gtest.h>

namespace ostrel::sweep {
namespace {

// The goal levels: at least the best rival less 5 points, at least
// 80 % where no rival is expected to survive, wrong on at most one scene
// in 40.
TEST(HardGoals, BesideTheBestRival) {
  HardLevel plain, beyond;
  beyond.beyondRivals = true;
  EXPECT_DOUBLE_EQ(goalOf(plain, 100, 40).correctPercent, 95);
  EXPECT_DOUBLE_EQ(goalOf(plain, 45, 40).correctPercent, 40);
  EXPECT_DOUBLE_EQ(goalOf(plain, 3, 40).correctPercent, 0);
  EXPECT_DOUBLE_EQ(goalOf(beyond, 10, 40).correctPercent, 80);
  EXPECT_DOUBLE_EQ(goalOf(beyond, 100, 40).correctPercent, 95);
  EXPECT_EQ(goalOf(plain, 100, 40).wrongAllowed, 1);
  EXPECT_EQ(goalOf(plain, 100, 39).wrongAllowed, 0);
  EXPECT_EQ(goalOf(plain, 100, 80).wrongAllowed, 2);
}

// The levels beyond the rivals are the large occluders and the cuts by the
// frame's edge.
TEST(HardGoals, LevelsBeyondTheRivals) {
  for (const HardFamily &f : hardFamilies()) {
    for (const HardLevel &l : f.levels) {
      const HardKnobs k = knobsOf(l);
      const bool expected = (f.name == "finger" && l.value >= 0.05) || f.name == "thumb" ||
                            f.name == "blob" || (f.name == "edge" && k.edgeCut > 0);
      EXPECT_EQ(l.beyondRivals, expected) << f.name << " " << l.label;
    }
  }
}

}  // namespace
}  // namespace ostrel::sweep
