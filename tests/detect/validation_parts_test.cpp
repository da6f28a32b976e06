// The check against the printed design, one part at a time, on markers
// drawn pixel by pixel so that every grey sample is known: the score is the
// uniformity times the share of the ring not hidden times the least of the
// shade's match, the dot, the geometry and the inside's agreement with its
// id, and each is worked out here by hand. Then the fine sampler all of
// them read through, against values worked out by hand.
//
// These are the rules of the check as it stands (paper and ring levels,
// samples, limits); a change of the rules changes these numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/marker_ids.h"
#include "core/marker_scoring.h"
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

// The ring is read at 32 places round it, 8 a side at 0.1, 0.1 + 0.8 / 7,
// ..., 0.9 of the way along, each across the ring's middle and in the quiet
// zone a tenth of the side (10 px) outside: 64 readings, each the mean of
// five points 3 px apart. The inside, paper but for the id's cells, is read
// apart (below).

struct ShadeCase {
  int ring;
  double score;  // 1 - 0.25 min(1, |ring / 250 - 1/2| / 0.45)
};

// Shade alone: the uniformity is 1 (every reading on its side of halfway),
// nothing is hidden, the dot and the geometry are perfect, so the score is
// the shade's match with the design: any shade is the marker, the printed
// one scores highest.
const ShadeCase shadeCases[] = {
    {125, 1.0},                     // half the paper
    {140, 1 - 0.25 * 0.06 / 0.45},  // 0.56
    {110, 1 - 0.25 * 0.06 / 0.45},  // 0.44
    {150, 1 - 0.25 * 0.1 / 0.45},   // 0.6
    {100, 1 - 0.25 * 0.1 / 0.45},   // 0.4
    {175, 1 - 0.25 * 0.2 / 0.45},   // 0.7
    {75, 1 - 0.25 * 0.2 / 0.45},    // 0.3
    {210, 1 - 0.25 * 0.34 / 0.45},  // 0.84
    {12, 0.75},                     // 0.048: black ink, as far as the match goes
    {0, 0.75},                      // 0
};

TEST(MarkerCheck, TheShadeAloneScoresHowNearTheRingIsToHalfThePaper) {
  for (const ShadeCase &c : shadeCases) {
    SCOPED_TRACE(c.ring);
    const MarkerCheck check = checkMarker(drawnMarker(static_cast<std::uint8_t>(c.ring)).grey(),
                                          outerOutline, innerOutline);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// The first look takes a ring of any shade darker than the paper by 8 grey
// levels or more (the noise of these readings is nil).
TEST(MarkerCheck, TheFirstLookTakesAnyShadeEightLevelsBelowThePaper) {
  for (const int ring : {0, 40, 175, 210, 241})
    EXPECT_TRUE(mayBeMarker(drawnMarker(static_cast<std::uint8_t>(ring)).grey(), outerOutline))
        << ring;
  for (const int ring : {243, 250})
    EXPECT_FALSE(mayBeMarker(drawnMarker(static_cast<std::uint8_t>(ring)).grey(), outerOutline))
        << ring;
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

// The point of place k round the ring (8 a side), `depth` in from its side,
// in the drawn marker's pixels.
Vec2 placeOf(int k, double depth) {
  const int side = k / 8;
  const double along = 0.1 + 0.8 * (k % 8) / 7;
  const double uv[4][2] = {
      {depth, along}, {along, 1 - depth}, {1 - depth, 1 - along}, {1 - along, depth}};
  return {99.5 + 100 * uv[side][0], 99.5 + 100 * uv[side][1]};
}

// Blots of grey 170, 9 px square, over the quiet-zone readings of the given
// places: each reads 170 / 250 = 0.68 of the paper, below halfway (0.75),
// and the paper's plane, fitted again without what lies far from it, stays
// at 250, so the ring stays at half of it.
GreyCanvas blottedMarker(const std::vector<int> &places) {
  GreyCanvas c = drawnMarker(125);
  for (const int k : places) {
    const Vec2 p = placeOf(k, -0.1);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    c.fill(x - 4, y - 4, x + 5, y + 5, 170);
  }
  return c;
}

struct BlotCase {
  const char *name;
  std::vector<int> places;
  double score;
};

// Wrong places apart from each other count against the uniformity, the
// fourth power of the share of the 64 readings right; wrong places in one
// stretch of at most 7, making up two thirds of it, are taken for an
// occluder's patch and cost their stretch's share of the 32 places. A
// stretch that reaches a corner (place 7 or 8 for corner 1) leaves that
// corner's dot position unjudged: the dot's verdict loses the confidence of
// a partly unseen dot. 64^4 = 16777216.
const BlotCase blotCases[] = {
    {"none", {}, 1.0},
    {"one", {3}, 15752961.0 / 16777216},                           // 63^4
    {"two, on opposite sides", {3, 19}, 14776336.0 / 16777216},    // 62^4
    {"one on each side", {3, 11, 19, 27}, 12960000.0 / 16777216},  // 60^4
    {"every other place of a side", {0, 2, 4, 6}, 12960000.0 / 16777216},
    {"two side by side", {2, 3}, 1 - 2.0 / 32},
    {"five in a row", {2, 3, 4, 5, 6}, 1 - 5.0 / 32},
    {"seven in a row, round a corner",
     {5, 6, 7, 8, 9, 10, 11},
     (1 - 7.0 / 32) * scoring::dotPartlyUnseen},
    {"five of a stretch of six, to the corner",
     {2, 3, 4, 6, 7},
     (1 - 6.0 / 32) * scoring::dotPartlyUnseen},
    {"five of a stretch of six, short of the corner", {1, 2, 3, 5, 6}, 1 - 6.0 / 32},
    // Eight in a row: seven hidden, the eighth against the uniformity.
    {"eight in a row",
     {2, 3, 4, 5, 6, 7, 8, 9},
     (1 - 7.0 / 32) * 15752961.0 / 16777216 * scoring::dotPartlyUnseen},
};

TEST(MarkerCheck, WrongReadingsApartCountAgainstTheUniformityInAStretchAsHidden) {
  for (const BlotCase &c : blotCases) {
    SCOPED_TRACE(c.name);
    const MarkerCheck check =
        checkMarker(blottedMarker(c.places).grey(), outerOutline, innerOutline);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_EQ(check.id, 0);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// ---- The inside: the id's cells and the margin round them

// A marker of side 200 drawn with the cells of `word` in the ring's grey:
// ring pixels 100..299, 50 wide, inner square 150..249, a margin of 28 px
// (0.14 of the side) and cells of 11 px (0.055) from 178 to 221, the dot
// at (75, 75).
GreyCanvas drawnIdMarker(std::uint16_t word) {
  GreyCanvas c(400, 400, paper);
  c.ring(100, 100, 200, 50, 125, paper);
  c.disc(75, 75, 0.035 * 200, 0);
  for (int i = 0; i < idCellCount; ++i)
    if (cellIsDark(word, i)) {
      const int x = 178 + 11 * (i % 4), y = 178 + 11 * (i / 4);
      c.fill(x, y, x + 11, y + 11, 125);
    }
  return c;
}
const Quad outerOfId{{{99.5, 99.5}, {99.5, 299.5}, {299.5, 299.5}, {299.5, 99.5}}};
const Quad innerOfId{{{149.5, 149.5}, {149.5, 249.5}, {249.5, 249.5}, {249.5, 149.5}}};

// Id 77 with k cells drawn in the opposite shade, along the diagonal.
std::uint16_t misdrawn(int k) {
  std::uint16_t word = markerCodewords[77];
  for (int i = 0; i < k; ++i) word = static_cast<std::uint16_t>(word ^ (0x8000u >> (5 * i)));
  return word;
}

struct InsideCase {
  int k, id;
  double score;
};

// The inside's agreement is the share of its 24 readings (16 cells, 8
// margin points) that fit the best codeword, to the fourth power: each
// misdrawn cell is one that does not. The id is read up to two of them;
// three lie as far from another codeword as from id 77 (the code's words
// of weight 6 cover every three cells), so no id is chosen. 24^4 = 331776.
const InsideCase insideCases[] = {
    {0, 77, 1.0},
    {1, 77, 279841.0 / 331776},  // 23^4
    {2, 77, 234256.0 / 331776},  // 22^4
    {3, -1, 194481.0 / 331776},  // 21^4
};

TEST(MarkerCheck, TheInsideAloneScoresTheShareOfReadingsThatFitTheId) {
  for (const InsideCase &c : insideCases) {
    SCOPED_TRACE(c.k);
    const MarkerCheck check =
        checkMarker(drawnIdMarker(misdrawn(c.k)).grey(), outerOfId, innerOfId);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_EQ(check.id, c.id);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// The margin between the inner outline and the cells is read at eight
// points along its middle, 0.32 and 0.68 of the side and halfway between
// (pixels 164, 200 and 236 here): each one a dark blot covers is a reading
// that does not fit the id. The cells, the ring and the quiet zone are
// untouched, so the id is still read and the score is the agreement alone.
GreyCanvas blottedMargin(int k) {
  GreyCanvas c = drawnIdMarker(markerCodewords[77]);
  static constexpr int at[3][2] = {{164, 164}, {236, 236}, {164, 236}};
  for (int i = 0; i < k; ++i) c.fill(at[i][0] - 4, at[i][1] - 4, at[i][0] + 4, at[i][1] + 4, 125);
  return c;
}

TEST(MarkerCheck, ADarkBlotOnTheMarginLowersTheInsidesAgreement) {
  const InsideCase marginCases[] = {
      {1, 77, 279841.0 / 331776},  // 23^4
      {2, 77, 234256.0 / 331776},  // 22^4
      {3, 77, 194481.0 / 331776},  // 21^4
  };
  for (const InsideCase &c : marginCases) {
    SCOPED_TRACE(c.k);
    const MarkerCheck check = checkMarker(blottedMargin(c.k).grey(), outerOfId, innerOfId);
    EXPECT_EQ(check.dotCorner, 0);
    EXPECT_EQ(check.id, c.id);
    EXPECT_NEAR(check.score, c.score, 1e-9);
  }
}

// The same in a frame: the cells and their misdrawings read alike through
// the refined outlines.
TEST(MarkerCheck, MisdrawnCellsLowerTheScoreInAFrameToo) {
  for (const InsideCase &c : insideCases) {
    SCOPED_TRACE(c.k);
    std::vector<FoundMarker> found;
    DetectWorkspace ws;
    DetectReport report;
    detectMarkers(drawnIdMarker(misdrawn(c.k)).view(), DetectOptions{}, ws, found, report);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, c.id);
    EXPECT_NEAR(found[0].score, c.score, 0.01);
  }
}

// ---- The quiet zone's readings in the frame

// A sheared marker by the frame's corner: its quiet zone is read 10 px
// beyond each side. On the top (y = -5) every reading lies outside, on the
// bottom (y = 115) all eight inside. On the left, at x = -8.75 + 10 v for v
// = 0.1 .. 0.9, the first look's single points reach into the frame at the
// last (x = 0.25), the check's patches (3 px wider) nowhere. On the right,
// at x = 111.25 + 10 v for v = 0.9 down to 0.1: 120.25, 119.11, 117.96,
// 116.82, 115.68, 114.54, 113.39, 112.25, the patches reaching 3.3 px
// further. 12 of the 32 readings must lie in the frame: the first look's
// three on the right up to 114.54 in a frame 116 wide (x up to 115), not in
// one 115 wide; the check's four patches reaching up to 118.98 in a frame
// 120 wide, not in one 119 wide.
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

TEST(MarkerCheck, NeedsTwelveOfTheQuietZonesThirtyTwoReadingsInTheFrame) {
  EXPECT_TRUE(mayBeMarker(shearedByTheCorner(116), shearedOutline));
  EXPECT_FALSE(mayBeMarker(shearedByTheCorner(115), shearedOutline));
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
