// The sub-pixel sides: each side's edge points are fitted twice, the second
// time without the points far from the first line; edges are searched only
// within the reach either side of the rough side; and a refined corner that
// moved farther than twice the reach plus two pixels from the rough one
// refuses the quadrilateral.
#include "detect/edge_refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render.h"

namespace ostrel::test {
namespace {

// A dark quadrilateral (grey 60) on light paper (230), blurred as a camera
// would, and its exact corners.
struct Shape {
  GreyImage grey;
  Quad truth;
};

Shape darkShape(const Quad &corners, double blur = 0.8, int width = 400, int height = 400,
                std::uint8_t shape = 60, std::uint8_t ground = 230) {
  render::MarkerParams p;
  p.width = width, p.height = height;
  p.corners = std::array<render::PointF, 4>{};
  for (int k = 0; k < 4; ++k) (*p.corners)[k] = {corners.corner[k].x, corners.corner[k].y};
  p.ringWidth = 0.5;  // filled
  p.ring = render::grey(shape);
  p.background.colour = render::grey(ground);
  p.dot = false;
  p.effects.blurSigma = blur;
  const render::MarkerFrame m = render::renderMarker(p);
  Shape s;
  convertToGrey(packedRgbView(m.frame.data(), m.frame.width, m.frame.height), s.grey);
  for (int k = 0; k < 4; ++k) s.truth.corner[k] = {m.truth.outer[k].x, m.truth.outer[k].y};
  return s;
}

// A square of 120 px turned by 10 degrees, corners counter-clockwise on the
// image.
Quad turnedSquare() {
  const double c = std::cos(10 * 3.14159265358979 / 180), s = std::sin(10 * 3.14159265358979 / 180);
  const double local[4][2] = {{-60, -60}, {-60, 60}, {60, 60}, {60, -60}};
  Quad q;
  for (int k = 0; k < 4; ++k)
    q.corner[k] = {200.3 + c * local[k][0] + s * local[k][1],
                   199.6 - s * local[k][0] + c * local[k][1]};
  return q;
}

double worstCornerError(const Quad &a, const Quad &b) {
  double worst = 0;
  for (int k = 0; k < 4; ++k) worst = std::fmax(worst, length(a.corner[k] - b.corner[k]));
  return worst;
}

// The rough outline a little off the edges, as traced pixels give it.
Quad roughened(const Quad &q) {
  const Vec2 offsets[4] = {{0.7, -0.5}, {-0.6, -0.4}, {0.5, 0.6}, {-0.4, 0.7}};
  Quad r = q;
  for (int k = 0; k < 4; ++k) r.corner[k] = r.corner[k] + offsets[k];
  return r;
}

void setGrey(GreyImage &g, int x, int y, int v) {
  g.pixels[static_cast<std::size_t>(y) * g.width + x] = static_cast<std::uint8_t>(v);
}

// The 8 x 8 block at (bx, by) flattened to its mean, as a very coarse
// compression leaves a block: the edge through it is gone.
void flattenBlock(GreyImage &g, int bx, int by) {
  int sum = 0;
  for (int y = by; y < by + 8; ++y)
    for (int x = bx; x < bx + 8; ++x) sum += g.pixels[static_cast<std::size_t>(y) * g.width + x];
  for (int y = by; y < by + 8; ++y)
    for (int x = bx; x < bx + 8; ++x) setGrey(g, x, y, (sum + 32) / 64);
}

// ---- The second fit

struct Blemish {
  const char *name;
  void (*apply)(GreyImage &, Vec2 onEdge, Vec2 outward);
};

// Each blemish spoils a few pixels of the edge along side 0, moving the
// edge points there a pixel or more off the side: a third of the way along,
// and near its far end, where the side's last few edge points lie (the
// second fit must drop those too, not only points from the middle of the
// list).
const Blemish blemishes[] = {
    {"a dark smudge on the side",
     [](GreyImage &g, Vec2 at, Vec2) {
       for (int y = -3; y <= 3; ++y)
         for (int x = -3; x <= 3; ++x)
           if (x * x + y * y <= 9) setGrey(g, int(at.x) + x, int(at.y) + y, 60);
     }},
    {"a light scratch into the side",
     [](GreyImage &g, Vec2 at, Vec2 out) {
       const Vec2 c = at - 2.0 * out;
       for (int y = -3; y <= 3; ++y)
         for (int x = -3; x <= 3; ++x)
           if (x * x + y * y <= 9) setGrey(g, int(c.x) + x, int(c.y) + y, 230);
     }},
    {"a block of the frame flattened by coarse compression",
     [](GreyImage &g, Vec2 at, Vec2) { flattenBlock(g, int(at.x) & ~7, int(at.y) & ~7); }},
};

TEST(EdgeRefinement, TheSecondFitLeavesOutEdgePointsFarFromTheFirstLine) {
  for (const Blemish &b : blemishes) {
    for (const double share : {1.0 / 3, 0.85}) {
      SCOPED_TRACE(testing::Message() << b.name << ", " << share << " of the way along");
      Shape s = darkShape(turnedSquare());
      const Vec2 a = s.truth.corner[0], c = s.truth.corner[1];
      const Vec2 along = (1.0 / length(c - a)) * (c - a);
      const Vec2 outward{-along.y, along.x};  // away from the centre
      b.apply(s.grey, a + share * (c - a), outward);
      Quad q = roughened(s.truth);
      EdgeScratch scratch;
      std::int64_t work = 0;
      ASSERT_TRUE(refineQuad(s.grey, EdgeStep::darkToLight, 4.5, q, scratch, work));
      EXPECT_LT(worstCornerError(q, s.truth), 0.1);
    }
  }
}

// ---- The reach

// The rough outline grown or shrunk by `by` pixels on every side.
Quad offsetSquare(const Quad &q, double by) {
  Vec2 centre{};
  for (const Vec2 &p : q.corner) centre = centre + 0.25 * p;
  Quad r;
  // For a square, moving every side by d moves every corner by d sqrt(2)
  // along its diagonal.
  for (int k = 0; k < 4; ++k) {
    const Vec2 d = q.corner[k] - centre;
    r.corner[k] = q.corner[k] + (by * std::sqrt(2.0) / length(d)) * d;
  }
  return r;
}

TEST(EdgeRefinement, FindsTheEdgesWithinTheReachAndNoneBeyondIt) {
  const Shape s = darkShape(turnedSquare(), 0.6);
  EdgeScratch scratch;
  std::int64_t work = 0;
  // The profiles reach 4.5 px either side of the rough side; with its ends
  // 2 px or more past the edge a profile finds the edge within 0.1 px, with
  // its ends nearer, on the blur, less precisely (the second, narrower pass
  // of the detection starts from there).
  struct Within {
    double by, error;
  };
  for (const Within w :
       {Within{2.5, 0.1}, Within{-2.5, 0.1}, Within{3.5, 0.5}, Within{-3.5, 0.5}}) {
    SCOPED_TRACE(w.by);
    Quad q = offsetSquare(s.truth, w.by);
    ASSERT_TRUE(refineQuad(s.grey, EdgeStep::darkToLight, 4.5, q, scratch, work));
    EXPECT_LT(worstCornerError(q, s.truth), w.error);
  }
  for (double by : {6.5, -6.5}) {
    SCOPED_TRACE(by);
    const Quad rough = offsetSquare(s.truth, by);
    Quad q = rough;
    EXPECT_FALSE(refineQuad(s.grey, EdgeStep::darkToLight, 4.5, q, scratch, work));
    EXPECT_EQ(worstCornerError(q, rough), 0.0);  // left as it was
  }
}

// A side wholly in the frame is searched however short: a small marker's
// inner square has sides of 7 or 8 px, of which the profiles cover three
// quarters. Each side of a 7 px square, its rough outline half a pixel
// inside, is found.
TEST(EdgeRefinement, FindsTheSidesOfASquareOfSevenPixels) {
  const Quad small{{{196.4, 196.2}, {196.4, 203.2}, {203.4, 203.2}, {203.4, 196.2}}};
  const Shape s = darkShape(small, 0.6);
  EdgeScratch scratch;
  std::int64_t work = 0;
  Quad q = offsetSquare(s.truth, -0.5);
  ASSERT_TRUE(refineQuad(s.grey, EdgeStep::darkToLight, 3.0, q, scratch, work));
  EXPECT_LT(worstCornerError(q, s.truth), 0.3);
}

// ---- By the frame's border

// A square whose left side lies 3.3 px from the frame's first column: the
// profiles across that side reach 4.5 px beyond it, out of the frame, and
// are cut to the part inside. Which end of a profile is cut depends on the
// step: across a dark shape's edge (dark to light) the far end runs out, the
// light end; across a light shape's edge on a dark ground (light to dark) the
// near end, the dark one.
TEST(EdgeRefinement, CutsAProfileToTheFrameAtEitherEnd) {
  struct Case {
    const char *name;
    EdgeStep step;
    std::uint8_t shape, ground;
  };
  const Case cases[] = {
      {"a dark square on light paper", EdgeStep::darkToLight, 60, 230},
      {"a light square on a dark ground", EdgeStep::lightToDark, 230, 60},
  };
  const Quad square{{{3.3, 40.3}, {3.3, 160.3}, {123.3, 160.3}, {123.3, 40.3}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Shape s = darkShape(square, 0.8, 200, 200, c.shape, c.ground);
    Quad q = roughened(s.truth);
    EdgeScratch scratch;
    std::int64_t work = 0;
    ASSERT_TRUE(refineQuad(s.grey, c.step, 4.5, q, scratch, work));
    EXPECT_LT(worstCornerError(q, s.truth), 0.3);
  }
}

// ---- The corner that moved too far

// The line through a and b moved by d away from the inside of a
// quadrilateral counter-clockwise on the image.
struct Line2 {
  Vec2 a, b;
};

Line2 movedOut(Vec2 a, Vec2 b, double d) {
  const Vec2 u = (1.0 / length(b - a)) * (b - a);
  const Vec2 n{-u.y, u.x};
  return {a + d * n, b + d * n};
}

Vec2 meet(const Line2 &l, const Line2 &m) {
  const Vec2 r = l.b - l.a, s = m.b - m.a;
  const double t = cross(m.a - l.a, s) / cross(r, s);
  return l.a + t * r;
}

Quad grownBy(const Quad &q, double d) {
  Line2 sides[4];
  for (int k = 0; k < 4; ++k) sides[k] = movedOut(q.corner[k], q.corner[(k + 1) & 3], d);
  Quad r;
  for (int k = 0; k < 4; ++k) r.corner[k] = meet(sides[(k + 3) & 3], sides[k]);
  return r;
}

// A kite with a 30 degree point at corner 0: grown by d on every side, that
// corner moves d / sin(15 degrees) = 3.86 d along the kite's axis.
const Quad kite{{{100, 240},
                 {400, 240 + 300 * 0.26794919243112270},
                 {460, 240},
                 {400, 240 - 300 * 0.26794919243112270}}};

TEST(EdgeRefinement, RefusesACornerThatMovedMoreThanTwiceTheReachPlusTwo) {
  constexpr double reach = 6;  // the corner may move 14 px
  struct Case {
    double grownBy, cornerMoves;
    bool accepted;
  };
  const Case cases[] = {{3.4, 13.14, true}, {3.9, 15.07, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.grownBy);
    const Quad edges = grownBy(kite, c.grownBy);
    ASSERT_NEAR(length(edges.corner[0] - kite.corner[0]), c.cornerMoves, 0.01);
    const Shape s = darkShape(edges, 0.6, 560, 400);
    Quad q = kite;
    EdgeScratch scratch;
    std::int64_t work = 0;
    ASSERT_EQ(refineQuad(s.grey, EdgeStep::darkToLight, reach, q, scratch, work), c.accepted);
    if (c.accepted)
      EXPECT_LT(worstCornerError(q, edges), 0.3);
    else
      EXPECT_EQ(worstCornerError(q, kite), 0.0);
  }
}

}  // namespace
}  // namespace ostrel::test
