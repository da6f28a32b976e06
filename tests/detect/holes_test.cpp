// The holes of the dark regions and the markers found from them: a light
// region no dark region lets out to the frame's border is a hole, counted
// with its extent and first pixel, traced 4-connected; a marker whose ring
// an occluder joins to a large dark backdrop is found round its inner
// square when its own outline is lost in the backdrop's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "detect/light_holes.h"
#include "detect/outline_trace.h"
#include "grey_canvas.h"
#include "printed_frames.h"

namespace ostrel::test {
namespace {

struct Found {
  DarkRegions dark;
  LightHoles holes;
};

Found holesOf(const GreyCanvas &c) {
  Found f;
  const GreyImage grey = c.grey();
  TileThresholds tiles;
  computeTileThresholds(grey, tiles);
  findDarkRegions(grey, tiles, f.dark);
  findLightHoles(f.dark, c.width, c.height, f.holes);
  return f;
}

TEST(LightHoles, ARingHoldsOneHoleItsInnerSquare) {
  GreyCanvas c(80, 60, 255);
  c.ring(20, 10, 40, 10, 0, 255);  // inner square 30..49 x 20..39
  const Found f = holesOf(c);
  ASSERT_EQ(f.holes.holes.size(), 1u);
  const Hole &h = f.holes.holes[0];
  EXPECT_EQ(h.startX, 30);
  EXPECT_EQ(h.startY, 20);
  EXPECT_EQ(h.minX, 30);
  EXPECT_EQ(h.maxX, 49);
  EXPECT_EQ(h.minY, 20);
  EXPECT_EQ(h.maxY, 39);
  EXPECT_EQ(h.area, 20 * 20);
  // The region round it is the ring.
  const std::int32_t around = enclosingRegion(f.dark, h);
  ASSERT_GE(around, 0);
  EXPECT_EQ(f.dark.regions[static_cast<std::size_t>(around)].minX, 20);
  EXPECT_EQ(f.dark.regions[static_cast<std::size_t>(around)].area, 40 * 40 - 20 * 20);
}

TEST(LightHoles, LightThatReachesTheBorderIsNoHole) {
  // The ring cut open on one side: its inside runs out to the paper.
  GreyCanvas c(80, 60, 255);
  c.ring(20, 10, 40, 10, 0, 255);
  c.fill(36, 40, 44, 50, 255);
  EXPECT_TRUE(holesOf(c).holes.holes.empty());
  // A ring touching the frame's border still encloses its inside.
  GreyCanvas d(60, 50, 255);
  d.ring(0, 0, 40, 10, 0, 255);
  EXPECT_EQ(holesOf(d).holes.holes.size(), 1u);
}

TEST(LightHoles, JoinAcrossSidesNotAcrossCorners) {
  // Light 4-connected: two inside squares that meet only at a corner (the
  // dark 8-connected between them) are two holes.
  GreyCanvas c(60, 60, 255);
  c.fill(10, 10, 50, 50, 0);
  c.fill(15, 15, 30, 30, 255);
  c.fill(30, 30, 45, 45, 255);
  const Found f = holesOf(c);
  ASSERT_EQ(f.holes.holes.size(), 2u);
  EXPECT_EQ(f.holes.holes[0].area, 15 * 15);
  EXPECT_EQ(f.holes.holes[1].area, 15 * 15);
  // An island inside a hole is no part of it.
  GreyCanvas d(60, 60, 255);
  d.ring(10, 10, 40, 8, 0, 255);
  d.fill(27, 27, 33, 33, 0);
  const Found g = holesOf(d);
  ASSERT_EQ(g.holes.holes.size(), 1u);
  EXPECT_EQ(g.holes.holes[0].area, 24 * 24 - 6 * 6);
}

TEST(LightHoles, AHolesOutlineRunsClockwiseRoundItsBorderPixels) {
  GreyCanvas c(80, 60, 255);
  c.ring(20, 10, 40, 10, 0, 255);
  const GreyImage grey = c.grey();
  TileThresholds tiles;
  computeTileThresholds(grey, tiles);
  std::vector<OutlinePixel> outline;
  std::int64_t steps = 0;
  ASSERT_TRUE(traceLightOutline(grey, tiles, 30, 20, 1000, outline, steps));
  EXPECT_EQ(steps, 4 * 19);
  ASSERT_GT(outline.size(), 20u);
  // East along the top first: clockwise on the image.
  EXPECT_EQ(outline[1].x, 31);
  EXPECT_EQ(outline[1].y, 20);
  for (const OutlinePixel &p : outline)
    EXPECT_TRUE(p.x == 30 || p.x == 49 || p.y == 20 || p.y == 39) << p.x << ", " << p.y;
}

// A printed marker on paper, a dark backdrop beyond its sheet and a dark
// finger lying over the middle of one side from the ring out into the
// backdrop:
// ring, finger and backdrop are one dark region whose outline is no
// marker's, while the inner square is whole.
render::MarkerFrame fingeredMarker(double rotation) {
  render::MarkerParams p = printedMarker({100, rotation, 0, 0, 320, 240, 0.8, 1});
  render::MarkerFrame m = render::renderMarker(p);
  render::Frame &f = m.frame;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (x < 140 || y > 400) f.set(x, y, render::grey(60));
  // From 8 px inside the middle of the side facing the backdrop (the
  // leftmost) straight out to x = 100, 12 px wide.
  int left = 0;
  for (int k = 1; k < 4; ++k)
    if (m.truth.outer[k].x + m.truth.outer[(k + 1) & 3].x <
        m.truth.outer[left].x + m.truth.outer[(left + 1) & 3].x)
      left = k;
  const render::PointF a = m.truth.outer[left], b = m.truth.outer[(left + 1) & 3];
  const double fingerY = (a.y + b.y) / 2, fromX = (a.x + b.x) / 2 + 8;
  for (int y = 0; y < f.height; ++y)
    for (int x = 100; x < f.width; ++x) {
      const double dx = x - std::min<double>(x, fromX), dy = y - fingerY;
      if (x <= fromX + 6 && std::hypot(dx, dy) <= 6) f.set(x, y, render::grey(90));
    }
  return m;
}

TEST(MarkerRoundAHole, IsFoundWhenAnOccluderJoinsItsRingToTheBackdrop) {
  for (const double rotation : {180.0, 200.0}) {
    SCOPED_TRACE(rotation);
    const render::MarkerFrame m = fingeredMarker(rotation);
    const auto found = detectIn(m.frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GE(found[0].score, 0.5f);
    EXPECT_LT(cornerError(found[0], m.truth), 0.5);
  }
}

}  // namespace
}  // namespace ostrel::test
