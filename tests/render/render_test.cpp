/*
 * Renders synthetic markers and plain frames and checks their pixels against known geometry. A
 * pose goes into MarkerParams, renderMarker returns a frame together with the corners and dot it
 * claims to have drawn, and the tests probe the pixels around those claimed points. Later tests
 * apply one image effect at a time to simple frames, so that a change can be put down to that
 * effect, and sample each frame generator. Randomised output is checked by repeating a seed and
 * comparing bytes.
 */
#include "render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel::render {
namespace {

// Rounds to the nearest pixel, since pixel centres lie on whole coordinates, and averages the
// channels in integers. It makes no range check of its own.
int greyAt(const Frame &f, PointF p) {
  const Rgb c = f.at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  return (c.r + c.g + c.b) / 3;
}

// Moves a point a few pixels toward (or, for a negative step, away from) a target.
PointF toward(PointF p, PointF target, double step) {
  // Dividing by the distance makes step a length in pixels; p and target must differ, or len is
  // zero.
  const double dx = target.x - p.x, dy = target.y - p.y, len = std::hypot(dx, dy);
  return {p.x + step * dx / len, p.y + step * dy / len};
}

// Twice the signed area of the triangle. With y pointing down, a counter-clockwise turn is
// negative: (240,160), (240,320), (400,320) gives 0 * 160 - 160 * 160 = -25600.
double cross(PointF a, PointF b, PointF c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct Pose {
  double cx, cy, size, rotation, tiltX, tiltY;
};

class MarkerPose : public ::testing::TestWithParam<Pose> {};

TEST_P(MarkerPose, TruthLiesOnTheDrawing) {
  const Pose pose = GetParam();
  MarkerParams p;
  p.centerX = pose.cx, p.centerY = pose.cy, p.size = pose.size;
  p.rotationDeg = pose.rotation, p.tiltX = pose.tiltX, p.tiltY = pose.tiltY;
  const MarkerFrame m = renderMarker(p);
  const MarkerTruth &t = m.truth;
  // Red alone stands for the whole colour here, which matches greyAt's mean only while the three
  // channels are equal.
  const int ring = p.ring.r, outside = p.background.colour.r, inside = p.inside.r;
  PointF centre{};
  for (const PointF &c : t.outer) centre.x += c.x / 4, centre.y += c.y / 4;

  for (int i = 0; i < 4; ++i) {
    // Just inside each outer corner is ring, just outside is background.
    EXPECT_EQ(greyAt(m.frame, toward(t.outer[i], t.inner[i], 3)), ring) << i;
    // Three pixels clear the blended edge. In the unrotated pose, (240,160) moves about 2.1 per
    // axis to pixel (238,158).
    EXPECT_EQ(greyAt(m.frame, toward(t.outer[i], t.inner[i], -3)), outside) << i;
    // Just inside each inner corner is the light inside, just outside is ring.
    EXPECT_EQ(greyAt(m.frame, toward(t.inner[i], centre, 3)), inside) << i;
    EXPECT_EQ(greyAt(m.frame, toward(t.inner[i], t.outer[i], 3)), ring) << i;
    // Counter-clockwise on the image: every turn bends the same, negative way.
    EXPECT_LT(cross(t.outer[i], t.outer[(i + 1) % 4], t.outer[(i + 2) % 4]), 0) << i;
    EXPECT_LT(cross(t.inner[i], t.inner[(i + 1) % 4], t.inner[(i + 2) % 4]), 0) << i;
  }
  EXPECT_EQ(greyAt(m.frame, t.dot), 0);
  // The dot sits on the diagonal through the first corner pair, half the
  // pair's separation beyond the outer corner.
  EXPECT_NEAR(t.dot.x, t.outer[0].x + (t.outer[0].x - t.inner[0].x) / 2, 1.0);
  EXPECT_NEAR(t.dot.y, t.outer[0].y + (t.outer[0].y - t.inner[0].y) / 2, 1.0);
}

// The poses add one difficulty after another: upright, rotated, tilted on both axes, then off the
// pixel grid as well.
INSTANTIATE_TEST_SUITE_P(Poses, MarkerPose,
                         ::testing::Values(Pose{320, 240, 160, 0, 0, 0},
                                           Pose{200, 300, 120, 30, 0, 0},
                                           Pose{400, 200, 200, -75, 0.2, -0.1},
                                           Pose{321.3, 239.6, 90, 200, -0.15, 0.25}));

TEST(Marker, UnrotatedCornersAreWhereThePoseSays) {
  MarkerParams p;  // centre (320, 240), side 160, ring 0.25
  const MarkerTruth t = renderMarker(p).truth;
  const PointF outer[4] = {{240, 160}, {240, 320}, {400, 320}, {400, 160}};
  // Half the side is 80, so the outer left edge is 320 - 80 = 240; the ring is 0.25 * 160 = 40
  // wide, which puts the inner edge at 280.
  const PointF inner[4] = {{280, 200}, {280, 280}, {360, 280}, {360, 200}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(t.outer[i].x, outer[i].x, 1e-9);
    EXPECT_NEAR(t.outer[i].y, outer[i].y, 1e-9);
    EXPECT_NEAR(t.inner[i].x, inner[i].x, 1e-9);
    EXPECT_NEAR(t.inner[i].y, inner[i].y, 1e-9);
  }
  // 240 + (240 - 280) / 2 = 220, and likewise 160 - 20 = 140 for y.
  EXPECT_NEAR(t.dot.x, 220, 1e-9);
  EXPECT_NEAR(t.dot.y, 140, 1e-9);
}

TEST(Marker, EdgesAreAntialiased) {
  MarkerParams p;  // the left edge runs through the middle of column 240
  p.ring = grey(128);
  // Column 240 spans 239.5 to 240.5, so an edge at 240 covers half of it: (128 + 240) / 2 = 184.
  EXPECT_EQ(renderMarker(p).frame.at(240, 240).r, (128 + 240) / 2);
  p.centerX = 320.25;  // now a quarter of column 240 is ring
  EXPECT_EQ(renderMarker(p).frame.at(240, 240).r, (128 + 3 * 240) / 4);
}

TEST(Marker, SameParametersGiveTheSameBytes) {
  MarkerParams p;
  p.rotationDeg = 17;
  p.background.kind = BackgroundKind::clutter;
  p.effects = {0.3, 45, 1.2, 4.0, 99};
  const MarkerFrame a = renderMarker(p), b = renderMarker(p);
  EXPECT_EQ(a.frame.pixels, b.frame.pixels);
  // Changing the seed alone must change the bytes, which shows that the noise was really part of
  // the comparison above.
  p.effects.noiseSeed = 100;
  EXPECT_NE(renderMarker(p).frame.pixels, a.frame.pixels);
}

TEST(Marker, ClutterStaysClearOfTheMarker) {
  MarkerParams p;
  p.background.kind = BackgroundKind::clutter;
  p.background.count = 40;
  MarkerParams plain = p;
  plain.background.kind = BackgroundKind::plain;
  // The two frames differ only in background kind. The compared square reaches 40 pixels beyond
  // the marker's outer edges, enough to take in the dot at (220,140).
  const Frame a = renderMarker(p).frame, b = renderMarker(plain).frame;
  // The square around the marker and its dot is identical to the plain frame...
  for (int y = 120; y < 360; ++y)
    for (int x = 200; x < 440; ++x) ASSERT_EQ(a.at(x, y).r, b.at(x, y).r) << x << "," << y;
  // ...while the clutter did change the frame elsewhere.
  EXPECT_NE(a.pixels, b.pixels);
}

TEST(Effects, LightGradientBrightensTowardItsDirection) {
  Frame f = uniformFrame(100, 20, grey(100));
  applyEffects(f, {0.4, 0, 0, 0, 1});
  EXPECT_LT(f.at(5, 10).r, 100);
  EXPECT_GT(f.at(95, 10).r, 100);
  // Direction 0 runs along x, so the light must not vary down a column.
  EXPECT_EQ(f.at(5, 0).r, f.at(5, 19).r);
}

TEST(Effects, BlurSpreadsAStepAndKeepsFlatAreas) {
  Frame f = checkerboardFrame(40, 40, 20, grey(0), grey(200));
  applyEffects(f, {0, 0, 1.5, 0, 1});
  EXPECT_EQ(f.at(5, 5).r, 0);
  // Five pixels from the step at column 20 is over three times the blur of 1.5, so 200 must
  // survive exactly; weights not summing to one would shift it.
  EXPECT_EQ(f.at(25, 5).r, 200);
  EXPECT_GT(f.at(20, 5).r, 0);
  EXPECT_LT(f.at(20, 5).r, 200);
}

TEST(Effects, NoiseHasTheRequestedSpread) {
  // Mid-grey leaves more than twelve sigmas on both sides, so clipping at 0 or 255 cannot skew the
  // statistics.
  Frame f = uniformFrame(200, 200, grey(128));
  applyEffects(f, {0, 0, 0, 10.0, 5});
  double sum = 0, sq = 0;
  for (std::uint8_t v : f.pixels) sum += v, sq += double(v) * v;
  const double n = double(f.pixels.size()), mean = sum / n;
  EXPECT_NEAR(mean, 128, 0.2);
  EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 10.0, 0.3);
}

TEST(Generators, ProduceWhatTheyPromise) {
  const Frame u = uniformFrame(7, 5, {1, 2, 3});
  EXPECT_EQ(u.pixels.size(), 7u * 5 * 3);
  EXPECT_EQ(u.at(6, 4).b, 3);

  const Frame c = checkerboardFrame(30, 30, 10, grey(0), grey(255));
  // Cells alternate by the parity of column plus row: (10,0) is in cell 1 + 0, the second colour,
  // and (10,10) in cell 1 + 1, the first again.
  EXPECT_EQ(c.at(0, 0).r, 0);
  EXPECT_EQ(c.at(10, 0).r, 255);
  EXPECT_EQ(c.at(10, 10).r, 0);

  const Frame n = noiseFrame(64, 64, 3, 50, 60);
  for (std::size_t i = 0; i < n.pixels.size(); ++i) {
    ASSERT_GE(n.pixels[i], 50);
    ASSERT_LE(n.pixels[i], 60);
  }
  EXPECT_EQ(n.pixels, noiseFrame(64, 64, 3, 50, 60).pixels);

  const Frame s = plainSquareFrame(100, 100, 50, 50, 40, 0, grey(60), grey(220));
  EXPECT_EQ(s.at(50, 50).r, 60);
  // A side of 40 around 50 spans 30 to 70, so (40,40) is inside and (10,10) outside.
  EXPECT_EQ(s.at(40, 40).r, 60);
  EXPECT_EQ(s.at(10, 10).r, 220);

  const Frame b = blobFrame(80, 60, 10, 4);
  EXPECT_EQ(b.pixels, blobFrame(80, 60, 10, 4).pixels);
  EXPECT_NE(b.pixels, uniformFrame(80, 60, grey(200)).pixels);
}

}  // namespace
}  // namespace ostrel::render
