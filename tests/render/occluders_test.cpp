#include "occluders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ostrel::render {
namespace {

struct Placement {
  OccluderKind kind;
  double share;
};

// Marker quadrilaterals: upright, turned and tilted, small.
const std::array<PointF, 4> poses[] = {
    {PointF{220, 140}, {220, 340}, {420, 340}, {420, 140}},
    {PointF{300, 90}, {180, 260}, {350, 400}, {470, 215}},
    {PointF{250, 150}, {240, 330}, {450, 360}, {430, 130}},
    {PointF{300, 210}, {300, 270}, {360, 270}, {360, 210}},
};

// The share of the ring inside the outline, by plain Monte Carlo over the square.
double monteCarloShare(const Occluder &o, const MarkerOutline &m, Random &random) {
  const QuadMap map = quadMap(m.corners);
  const double t = m.ringWidth;
  long ring = 0, covered = 0;
  while (ring < 200000) {
    const double u = random.uniform(), v = random.uniform();
    if (u > t && u < 1 - t && v > t && v < 1 - t) continue;
    ++ring;
    const PointF p = map.image(u, v);
    covered += o.signedDistance(p.x, p.y) <= 0.0;
  }
  return static_cast<double>(covered) / ring;
}

class Placing : public ::testing::TestWithParam<Placement> {};

// Placed over the stated share of the ring, reaching at most one outer
// corner (the one reported), the dot in plain view, and for fingers and
// thumbs coming in from outside the printed sheet.
TEST_P(Placing, CoversTheShareAndSparesTheDotAndThreeCorners) {
  const Placement p = GetParam();
  Random random(77);
  for (const auto &corners : poses) {
    MarkerOutline m;
    m.corners = corners;
    for (int repeat = 0; repeat < 3; ++repeat) {
      const std::optional<PlacedOccluder> placed = placeOccluder(p.kind, p.share, m, random);
      ASSERT_TRUE(placed) << occluderName(p.kind) << " " << p.share;
      const Occluder &o = placed->occluder;
      EXPECT_EQ(o.kind, p.kind);
      EXPECT_NEAR(placed->cover.planeShare, p.share, std::max(0.003, 0.05 * p.share));
      EXPECT_NEAR(monteCarloShare(o, m, random), p.share, std::max(0.004, 0.06 * p.share));
      EXPECT_GT(placed->cover.imageShare, 0.0);
      // The dot: its centre and rim untouched by the soft edge.
      const QuadMap map = quadMap(corners);
      for (int k = 0; k <= 16; ++k) {
        const double a = 2 * std::numbers::pi * k / 16, r = k == 16 ? 0.0 : m.dotRadius;
        const PointF d = map.image(m.dot.x + r * std::cos(a), m.dot.y + r * std::sin(a));
        EXPECT_EQ(o.coverage(d.x, d.y), 0.0);
      }
      // At most one corner is touched at all, and it is the one reported.
      int touched = 0;
      for (int i = 0; i < 4; ++i) {
        if (o.coverage(corners[i].x, corners[i].y) > 0.0) {
          ++touched;
          EXPECT_EQ(placed->hiddenCorner, i);
        }
      }
      EXPECT_LE(touched, 1);
      if (p.kind != OccluderKind::blob) {
        const PointF base = map.plane(o.base.x, o.base.y);
        EXPECT_TRUE(base.x < -0.25 || base.x > 1.25 || base.y < -0.25 || base.y > 1.25);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndShares, Placing,
    ::testing::Values(Placement{OccluderKind::finger, 0.02}, Placement{OccluderKind::finger, 0.05},
                      Placement{OccluderKind::finger, 0.10}, Placement{OccluderKind::finger, 0.15},
                      Placement{OccluderKind::thumb, 0.10}, Placement{OccluderKind::thumb, 0.15},
                      Placement{OccluderKind::blob, 0.10}, Placement{OccluderKind::blob, 0.15}));

// A disc centred on an upright square's corner covers a quarter disc of the
// ring: pi rho^2 / 4 of its area (the outer square less the inner one), rho
// in units of the side.
TEST(RingCover, QuarterDiscAtACorner) {
  MarkerOutline m;
  m.corners = poses[0];
  for (const double rho : {0.1, 0.2}) {
    Occluder o;
    o.kind = OccluderKind::blob;
    o.centre = {420, 340};
    o.rx = o.ry = 200 * rho;
    const RingCover c = ringCover(o, m, 400);
    const double ringArea = 1 - markerDesign.innerSide() * markerDesign.innerSide();
    const double expected = std::numbers::pi * rho * rho / 4 / ringArea;
    EXPECT_NEAR(c.planeShare, expected, 0.01 * expected);
    EXPECT_NEAR(c.imageShare, expected, 0.01 * expected);  // no perspective: the same
    EXPECT_EQ(coveredCorners(o, m, 1.0), 1u << 2);
  }
}

// Opaque inside, clear outside, half on the outline, blending across the
// soft edge; a finger darker toward its rims than along its middle.
TEST(Occluder, SoftEdgeAndShading) {
  Occluder f;
  f.base = {0, 100}, f.tip = {100, 100}, f.radius = 20, f.softness = 2.0, f.shading = 0.4;
  f.colour = {200, 150, 120};
  EXPECT_EQ(f.coverage(50, 100), 1.0);
  EXPECT_EQ(f.coverage(50, 130), 0.0);
  EXPECT_NEAR(f.coverage(50, 120), 0.5, 1e-9);
  EXPECT_NEAR(f.coverage(120, 100), 0.5, 1e-9);  // the rounded tip
  EXPECT_GT(f.coverage(50, 119.5), f.coverage(50, 120.5));
  EXPECT_LT(f.colourAt(50, 118).r, 0.8 * f.colourAt(50, 100).r);
  const Colour paper{240, 240, 240};
  const Colour edge = f.over(paper, 50, 120);
  EXPECT_NEAR(edge.g, 0.5 * (paper.g + f.colourAt(50, 120).g), 1e-9);

  Occluder b;
  b.kind = OccluderKind::blob, b.centre = {0, 0}, b.rx = 30, b.ry = 10, b.angle = 0.5;
  b.softness = 1.0;
  // On the outline along each axis, whatever the turn.
  EXPECT_NEAR(b.coverage(30 * std::cos(0.5), 30 * std::sin(0.5)), 0.5, 1e-9);
  EXPECT_NEAR(b.coverage(-10 * std::sin(0.5), 10 * std::cos(0.5)), 0.5, 1e-9);
  EXPECT_EQ(b.coverage(0, 0), 1.0);
}

}  // namespace
}  // namespace ostrel::render
