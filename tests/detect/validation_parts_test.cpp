// The check against the printed design, one part at a time, on markers
// drawn pixel by pixel so that every grey sample is known: the score is the
// uniformity times the least of the shade, the dot and the geometry, and
// each is worked out here by hand. Then the fine sampler all of them read
// through, against values worked out by hand.
//
// These are the rules of the check as it stands (paper and ring levels,
// samples, limits); a change of the rules changes these numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "detect/grey_sample.h"
#include "detect/marker_check.h"
#include "grey_canvas.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

// The drawn marker: paper 250, a ring of pixels 100..199 a side with the
// inner square 125..174 (a quarter of the side each way), a black dot of
// radius 3.5 centred half the corner pair's separation beyond the outer
// corner 0, at (87, 87). The outlines run along the pixels' edges.
constexpr std::uint8_t paper = 250;
const Quad outerOutline{{{99.5, 99.5}, {99.5, 199.5}, {199.5, 199.5}, {199.5, 99.5}}};
const Quad innerOutline{{{124.5, 124.5}, {124.5, 174.5}, {174.5, 174.5}, {174.5, 124.5}}};

GreyCanvas drawnMarker(std::uint8_t ring) {
  GreyCanvas c(300, 300, paper);
  c.ring(100, 100, 100, 25, ring, paper);
  c.disc(87, 87, 3.5, 0);
  return c;
}

// Inside the inner square the check reads the nine points at 0.35, 0.5 and
// 0.65 of the square each way: (134.5 | 149.5 | 164.5) on the image.
constexpr double insideAt[3] = {134.5, 149.5, 164.5};

// The ring is read at 20 points along its middle, the paper at 20 points of
// the quiet zone and the 9 inside: 49 samples.

struct ShadeCase {
  int ring;
  double score;  // 1 - |ring / 250 - 1/2| / 0.3, clamped to 0..1
};

// Shade alone: the uniformity is 1 (every sample on its side of halfway),
// the dot and the geometry are perfect, so the score is the shade.
const ShadeCase shadeCases[] = {
    {125, 1.0},      // half the paper
    {140, 0.8},      // 0.56: 1 - 0.06 / 0.3
    {110, 0.8},      // 0.44
    {150, 2.0 / 3},  // 0.6: 1 - 0.1 / 0.3
    {100, 2.0 / 3},  // 0.4
    {175, 1.0 / 3},  // 0.7
    {75, 1.0 / 3},   // 0.3
    {210, 0.0},      // 0.84: too pale
};

TEST(MarkerCheck, TheShadeAloneScoresTheRingsReflectanceAgainstHalfThePaper) {
  for (const ShadeCase &c : shadeCases) {
    SCOPED_TRACE(c.ring);
    const MarkerCheck check = checkMarker(drawnMarker(static_cast<std::uint8_t>(c.ring)).grey(),
                                          outerOutline, innerOutline);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// The first look refuses what the shade gives nothing.
TEST(MarkerCheck, TheFirstLookRefusesARingWithNoShadeLeft) {
  EXPECT_TRUE(mayBeMarker(drawnMarker(175).grey(), outerOutline));
  EXPECT_FALSE(mayBeMarker(drawnMarker(210).grey(), outerOutline));
  EXPECT_FALSE(mayBeMarker(drawnMarker(40).grey(), outerOutline));
}

struct GeometryCase {
  const char *name;
  int corner[2];
  Vec2 moved[2];  // of those two inner corners
  double score;   // 1 - (farthest corner / mean outer side) / 0.06
};

// Geometry alone: the ring as printed, the inner outline handed to the
// check moved from where the ring's width puts it.
const GeometryCase geometryCases[] = {
    {"corner 2 by 1.2 px", {2, 2}, {{1.2, 0}, {1.2, 0}}, 0.8},
    {"corner 0 by 1.2 px", {0, 0}, {{1.2, 0}, {1.2, 0}}, 0.8},
    {"corner 1 by 3 px", {1, 1}, {{0, -3}, {0, -3}}, 0.5},
    {"corner 3 by 5 px", {3, 3}, {{3, 4}, {3, 4}}, 1.0 / 6},
    {"corners 1 and 3, the farther decides", {1, 3}, {{1.2, 0}, {0, 2.4}}, 0.6},
    {"corner 2 by 7 px", {2, 2}, {{-7, 0}, {-7, 0}}, 0.0},
};

TEST(MarkerCheck, TheGeometryAloneScoresTheInnerOutlinesDistanceFromWhereTheRingPutsIt) {
  const GreyImage grey = drawnMarker(125).grey();
  for (const GeometryCase &c : geometryCases) {
    SCOPED_TRACE(c.name);
    Quad inner = innerOutline;
    inner.corner[c.corner[0]] = inner.corner[c.corner[0]] + c.moved[0];
    if (c.corner[1] != c.corner[0])
      inner.corner[c.corner[1]] = inner.corner[c.corner[1]] + c.moved[1];
    const MarkerCheck check = checkMarker(grey, outerOutline, inner);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// Uniformity alone: blots of grey 134 over k of the nine inside points
// count k samples on the wrong side of halfway, so the uniformity is
// ((49 - k) / 49)^4. They also lower the paper's mean to 250 - 4k; a ring of
// 125 - 2k keeps the shade at exactly 1, and the dot and the geometry stay
// perfect, so the score is the uniformity.
GreyCanvas blottedMarker(int k) {
  GreyCanvas c = drawnMarker(static_cast<std::uint8_t>(125 - 2 * k));
  for (int i = 0; i < k; ++i) {
    // The middle point first, then round it.
    static constexpr int order[9][2] = {{1, 1}, {0, 0}, {2, 2}, {0, 2}, {2, 0},
                                        {1, 0}, {0, 1}, {2, 1}, {1, 2}};
    const int x = static_cast<int>(insideAt[order[i][0]]),
              y = static_cast<int>(insideAt[order[i][1]]);
    c.fill(x - 2, y - 2, x + 4, y + 4, 134);
  }
  return c;
}

struct BlotCase {
  int k;
  double score;
};

// 49^4 = 5764801.
const BlotCase blotCases[] = {
    {0, 1.0},
    {1, 5308416.0 / 5764801},  // 48^4
    {3, 4477456.0 / 5764801},  // 46^4
    {7, 3111696.0 / 5764801},  // 42^4
    {8, 2825761.0 / 5764801},  // 41^4
    {9, 2560000.0 / 5764801},  // 40^4
};

TEST(MarkerCheck, TheUniformityAloneScoresTheShareOfSamplesOnTheirSideOfHalfway) {
  for (const BlotCase &c : blotCases) {
    SCOPED_TRACE(c.k);
    const MarkerCheck check = checkMarker(blottedMarker(c.k).grey(), outerOutline, innerOutline);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// The same blots in a frame: below the default minimum score of 0.5 from
// the eighth blotted point on, though ring, paper, dot and inner outline
// are as printed.
TEST(MarkerCheck, DarkBlotsInsideTheInnerSquareRefuseTheMarkerThroughUniformityAlone) {
  for (const BlotCase &c : blotCases) {
    SCOPED_TRACE(c.k);
    std::vector<FoundMarker> found;
    DetectWorkspace ws;
    DetectReport report;
    detectMarkers(blottedMarker(c.k).view(), DetectOptions{}, ws, found, report);
    ASSERT_EQ(report.candidates, 1);
    if (c.score >= 0.5) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_NEAR(found[0].score, c.score, 0.01);
    } else {
      EXPECT_TRUE(found.empty());
    }
  }
}

// ---- The quiet zone's sample count

// A sheared marker by the frame's corner: its quiet zone is read 10 px
// beyond each side, at x = -8.75 + 10 v on the left (all five outside),
// y = -5 on the top (all five outside) and x = 113.25 + 10 v on the right
// (v = 0.2 .. 0.8), the last of which, at 119.25, lies outside a frame 119
// pixels wide and inside one 121 wide. The bottom's five are inside.
GreyImage shearedByTheCorner(int width) {
  render::MarkerParams p = printedMarker({});
  p.width = width, p.height = 160;
  p.corners = std::array<render::PointF, 4>{{{1.25, 5}, {11.25, 105}, {111.25, 105}, {101.25, 5}}};
  p.effects.blurSigma = 0;
  const render::Frame f = render::renderMarker(p).frame;
  GreyImage g;
  convertToGrey(packedRgbView(f.data(), f.width, f.height), g);
  return g;
}

const Quad shearedOutline{{{1.25, 5}, {11.25, 105}, {111.25, 105}, {101.25, 5}}};

TEST(MarkerCheck, NeedsTenOfTheQuietZonesSamplesInTheFrame) {
  // 10 in the frame: readable.
  EXPECT_TRUE(mayBeMarker(shearedByTheCorner(121), shearedOutline));
  // 9: not.
  EXPECT_FALSE(mayBeMarker(shearedByTheCorner(119), shearedOutline));
  const MarkerCheck check = checkMarker(shearedByTheCorner(119), shearedOutline, shearedOutline);
  EXPECT_EQ(check.dotCorner, -1);
  EXPECT_EQ(check.score, 0);
}

// ---- The fine sampler

// Grey levels between pixel centres, the point rounded to 1/256 pixel
// (halves up) and weighted in integers: at (x, y) with fx, fy the 256ths,
// ((a (256 - fx) + b fx) (256 - fy) + (c (256 - fx) + d fx) fy) / 65536.
// Points on the last column or row weigh that column or row fully.
struct FineCase {
  const char *name;
  double x, y, value;
};

//   10  50 250
//   90 130  20
const FineCase fineCases[] = {
    {"a pixel centre", 0, 0, 10},
    {"between four centres", 0.5, 0.5, 70},  // (10 + 50 + 90 + 130) / 4
    // 0.3 * 256 = 76.8 rounds to 77: (10 * 179 + 50 * 77) / 256; exact
    // interpolation would give 22.
    {"rounded up to 77/256", 0.3, 0, 22.03125},
    // 0.1 * 256 = 25.6 rounds to 26: (50 * 230 + 250 * 26) / 256 = 70.3125.
    {"rounded up to 26/256 past the first column", 1.1, 0, 70.3125},
    // 0.001953125 * 256 = 0.5, a half, rounds up to 1: (10 * 255 + 50) / 256.
    {"a half rounded up", 1.0 / 512, 0, 10.15625},
    // 0.2 * 256 = 51.2 rounds down to 51: (10 * 205 + 90 * 51) / 256.
    {"rounded down to 51/256", 0, 0.2, 25.9375},
    // fx = round(0.7 * 256) = 179, fy = round(0.6 * 256) = 154:
    // upper = 50 * 77 + 250 * 179 = 48600, lower = 130 * 77 + 20 * 179 =
    // 13590, (48600 * 102 + 13590 * 154) / 65536; exact: 107.8.
    {"rounded both ways", 1.7, 0.6, 107.57537841796875},
    {"the last column", 2, 0, 250},
    // The last column, a quarter of the way down: 250 + (20 - 250) / 4.
    {"the last column between rows", 2, 0.25, 192.5},
    {"the last corner", 2, 1, 20},
    // 1.999 * 256 = 511.74 rounds to 512: the last column.
    {"rounded onto the last column", 1.999, 1, 20},
    // The last row, halfway between the first two columns: (90 + 130) / 2.
    {"the last row", 0.5, 1, 110},
};

TEST(FineSampler, RoundsToA256thOfAPixelAndWeighsInIntegers) {
  GreyImage g;
  g.width = 3, g.height = 2;
  g.pixels = {10, 50, 250, 90, 130, 20};
  for (const FineCase &c : fineCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(insideForSampling(g, c.x, c.y));
    EXPECT_EQ(sampleGreyFine(g, c.x, c.y), c.value);
  }
}

}  // namespace
}  // namespace ostrel::test
