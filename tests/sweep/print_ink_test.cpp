#include "print_ink.h"

#include <gtest/gtest.h>

#include "core/marker_design.h"
#include "marker_patterns.h"
#include "render.h"

namespace ostrel::sweep {
namespace {

// Plane points of this library's marker: the ring, the inside, the dot, bare paper.
constexpr double ringAt[2] = {0.1, 0.5}, insideAt[2] = {0.5, 0.5},
                 dotAt[2] = {markerDesign.dotOffset(), markerDesign.dotOffset()},
                 paperAt[2] = {-0.2, 0.5};

TEST(PrintInk, RingInkChangesTheRingAlone) {
  for (const double level : {0.05, 0.2, 0.35, 0.65, 0.8}) {
    const MarkerPattern p = inked(ostrelPattern(), ringInk(level));
    EXPECT_DOUBLE_EQ(p.inside(ringAt[0], ringAt[1]), level);
    EXPECT_DOUBLE_EQ(p.inside(insideAt[0], insideAt[1]), 1.0);
    EXPECT_DOUBLE_EQ(p.outside(dotAt[0], dotAt[1]), designBlack);
    EXPECT_LT(p.outside(paperAt[0], paperAt[1]), 0.0);  // no mark there
  }
}

// A faded print: the ring, the dot and the rivals' black all at the level.
TEST(PrintInk, FadedPrintLiftsEveryDarkPart) {
  for (const double level : {0.7, 0.85}) {
    const PrintInk ink = fadedPrint(level);
    const MarkerPattern own = inked(ostrelPattern(), ink);
    EXPECT_DOUBLE_EQ(own.inside(ringAt[0], ringAt[1]), level);
    EXPECT_DOUBLE_EQ(own.outside(dotAt[0], dotAt[1]), level);
    for (const MarkerPattern &rival : {arucoPattern(3), apriltagPattern(11)}) {
      const MarkerPattern p = inked(rival, ink);
      // The black border's outer edge is the square's.
      EXPECT_DOUBLE_EQ(p.inside(0.02, 0.5), level);
      int white = 0;
      for (double u = 0.05; u < 1; u += 0.05) {
        for (double v = 0.05; v < 1; v += 0.05) {
          const double g = p.inside(u, v);
          EXPECT_TRUE(g == level || g == 1.0) << g;
          white += g == 1.0;
        }
      }
      EXPECT_GT(white, 0);
    }
  }
}

TEST(PrintInk, DesignInkLeavesThePatternAsDesigned) {
  const MarkerPattern plain = ostrelPattern(), p = inked(plain, PrintInk{});
  for (const auto &at : {ringAt, insideAt}) {
    EXPECT_DOUBLE_EQ(p.inside(at[0], at[1]), plain.inside(at[0], at[1]));
  }
  EXPECT_DOUBLE_EQ(p.outside(dotAt[0], dotAt[1]), plain.outside(dotAt[0], dotAt[1]));
}

// Halftoned, the ring is black dots on paper that average to its level.
TEST(PrintInk, HalftonedRingAveragesToItsLevel) {
  const MarkerPattern p = inked(ostrelPattern(), ringInk(0.35), render::Halftone{80.0, 45.0});
  render::Random random(5);
  double sum = 0.0;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    const double u = random.uniform(0.0, 0.25), v = random.uniform(0.0, 1.0);
    const double g = p.inside(u, v);
    ASSERT_TRUE(g == designBlack || g == 1.0) << g;
    sum += g;
  }
  EXPECT_NEAR(sum / n, 0.35, 0.01);
  EXPECT_DOUBLE_EQ(p.inside(insideAt[0], insideAt[1]), 1.0);
}

}  // namespace
}  // namespace ostrel::sweep
