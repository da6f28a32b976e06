#include "hard_negatives.h"

#include <gtest/gtest.h>

#include <set>

#include "core/marker_design.h"
#include "print_ink.h"

namespace ostrel::sweep {
namespace {

// Where the design's dot is centred, in both plane coordinates.
constexpr double dotAt = markerDesign.dotOffset();

double at(const MarkerPattern &p, double u, double v) {
  if (u >= 0 && u <= 1 && v >= 0 && v <= 1) return p.inside(u, v);
  const double mark = p.outside ? p.outside(u, v) : -1.0;
  return mark < 0 ? 1.0 : mark;
}

// The share of the square's grid points darker than half the paper.
double darkShare(const MarkerPattern &p, double lo, double hi) {
  int dark = 0, all = 0;
  for (double v = lo; v < hi; v += 0.004) {
    for (double u = lo; u < hi; u += 0.004) {
      dark += at(p, u, v) < 0.5, ++all;
    }
  }
  return static_cast<double>(dark) / all;
}

TEST(HardNegatives, FramesAndRingsHaveTheirBorders) {
  for (const double w : {0.05, 0.12, 0.25, 0.35}) {
    const MarkerPattern p = pictureFrame(w);
    EXPECT_EQ(at(p, w / 2, 0.5), designBlack);
    EXPECT_EQ(at(p, 0.5, 1 - w / 2), designBlack);
    EXPECT_EQ(at(p, w + 0.01, 0.5), 1.0);
    EXPECT_EQ(at(p, 0.5, 0.5), 1.0);
    EXPECT_EQ(at(p, dotAt, dotAt), 1.0);  // no dot
  }
  const MarkerPattern grey = ringWithoutDot(designRing());
  EXPECT_EQ(at(grey, 0.1, 0.5), designRing());
  EXPECT_EQ(at(grey, 0.5, 0.5), 1.0);
  EXPECT_EQ(at(grey, dotAt, dotAt), 1.0);
  EXPECT_EQ(darkShare(blackSquare(), 0, 1), 1.0);
}

TEST(HardNegatives, WindowsTilesAndCheckerboards) {
  const MarkerPattern window = windowPattern(2, 0.08, 0.05);
  EXPECT_EQ(at(window, 0.5, 0.25), designBlack);   // the vertical bar
  EXPECT_EQ(at(window, 0.25, 0.5), designBlack);   // the horizontal bar
  EXPECT_EQ(at(window, 0.25, 0.25), 1.0);          // a pane
  EXPECT_EQ(at(window, 0.04, 0.25), designBlack);  // the frame
  const MarkerPattern three = windowPattern(3, 0.06, 0.04);
  int bars = 0;
  for (double u = 0.07; u < 0.93; u += 0.001)
    bars += at(three, u, 0.15) < 0.5 && at(three, u - 0.001, 0.15) >= 0.5;
  EXPECT_EQ(bars, 2);

  const MarkerPattern tiles = tilesPattern(3, 0.04);
  EXPECT_LT(at(tiles, 0.0, 0.5), 0.5);              // grout along the square's outline
  EXPECT_LT(at(tiles, 1.0 / 3, 0.5), 0.5);          // and between tiles,
  EXPECT_LT(at(tiles, 1.0 / 3 - 0.015, 0.5), 0.5);  // centred on the line
  EXPECT_LT(at(tiles, 1.0 / 3 + 0.015, 0.5), 0.5);
  EXPECT_GT(at(tiles, 1.0 / 3 + 0.025, 0.5), 0.5);
  EXPECT_GT(at(tiles, 1.0 / 6, 1.0 / 6), 0.5);
  EXPECT_LT(at(tiles, -1.0 / 3, 0.5), 0.5);  // the tiling runs on over the sheet
  EXPECT_GT(at(tiles, -1.0 / 6, 0.5), 0.5);

  const MarkerPattern board = checkerboardPattern(4);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(at(board, (i + 0.5) / 4, (j + 0.5) / 4), (i + j) % 2 ? 1.0 : designBlack);
    }
  }
}

// Text covers the square and the sheet round it with a plausible share of
// ink, differently for another seed.
TEST(HardNegatives, PrintedTextCoversTheSheet) {
  const MarkerPattern text = printedText(9);
  const double inside = darkShare(text, 0, 1), round = darkShare(text, -0.9, -0.1);
  EXPECT_GT(inside, 0.03);
  EXPECT_LT(inside, 0.4);
  EXPECT_GT(round, 0.03);
  const MarkerPattern other = printedText(10);
  int differ = 0;
  for (double u = 0; u < 1; u += 0.01) differ += at(text, u, 0.5) != at(other, u, 0.5);
  EXPECT_GT(differ, 5);
}

TEST(HardNegatives, RivalsBesideThisMarker) {
  const MarkerPattern p = rivalsBeside(3, 11);
  EXPECT_LT(at(p, dotAt, dotAt), 0.5);        // this marker's dot
  EXPECT_EQ(at(p, 1.52, 0.5), designBlack);   // the ArUco marker's border
  EXPECT_EQ(at(p, -1.48, 0.5), designBlack);  // the AprilTag's border
  EXPECT_EQ(at(p, 1.25, 0.5), 1.0);           // paper between
}

TEST(HardNegatives, EveryKindOnceAndOnlyOneWithThisMarker) {
  std::set<std::string> names;
  int own = 0;
  for (const HardNegative &n : hardNegatives(1)) {
    EXPECT_TRUE(names.insert(n.name).second) << n.name;
    own += n.withOwnMarker;
    for (double u = 0.01; u < 1; u += 0.07) {
      for (double v = 0.01; v < 1; v += 0.07) {
        const double g = n.pattern.inside(u, v);
        ASSERT_GE(g, 0.0) << n.name;
        ASSERT_LE(g, 1.0) << n.name;
      }
    }
  }
  EXPECT_EQ(own, 1);
  EXPECT_GE(names.size(), 15u);
}

}  // namespace
}  // namespace ostrel::sweep
