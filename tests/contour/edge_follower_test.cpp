#include "contour/edge_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "reference/contour_search.h"
#include "support/edge_maps.h"
#include "support/image_fixture.h"
#include "support/points.h"
#include "support/small_stack.h"

namespace ostrel {
namespace {

using test::Image;
using test::Plane;

struct Reports {
  PointList frontier;
  PointList contacts;
};

// The window that opens every exploration: a full turn, rounded as the
// follower rounds it, either way.
constexpr double openLow = -6.2832;
constexpr double openHigh = 6.2832;

Reports follow(Plane &trace, Point anchor, double low = openLow, double high = openHigh,
               int state = 0) {
  Reports r;
  FollowStack stack;
  followEdge(anchor, anchor, state, low, high, r.frontier, r.contacts, trace.data(), trace.width,
             stack);
  return r;
}

using test::at;

template <class Buffer>
void setRun(Buffer &map, int x0, int y0, int x1, int y1, std::uint8_t mark = 255) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) map.set(x, y, mark);
}

void expectCleared(const Plane &map, int x, int y) { EXPECT_EQ(map.at(x, y), 0) << x << "," << y; }

// A plane as the plain follower's 3-byte trace buffer.
Image threeBytesOf(const Plane &plane) {
  Image image(plane.width, plane.height);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) image.set(x, y, plane.at(x, y));
  return image;
}

TEST(EdgeFollower, LoneAnchorIsConsumedAndReportsNothing) {
  Plane trace(16, 16);
  trace.set(8, 8, 255);
  const Reports r = follow(trace, at(8, 8));
  EXPECT_TRUE(r.frontier.empty());
  EXPECT_TRUE(r.contacts.empty());
  expectCleared(trace, 8, 8);
}

TEST(EdgeFollower, RunThatBendsEndsWhereTheDirectionLeavesTheWindow) {
  Plane trace(32, 32);
  setRun(trace, 10, 10, 20, 10);
  setRun(trace, 20, 11, 20, 20);
  const Reports r = follow(trace, at(10, 10));
  EXPECT_EQ(r.frontier, PointList{at(20, 13)});
  EXPECT_TRUE(r.contacts.empty());
  for (int x = 10; x <= 20; ++x) expectCleared(trace, x, 10);
  expectCleared(trace, 20, 11);
  expectCleared(trace, 20, 12);
  for (int y = 13; y <= 20; ++y) EXPECT_EQ(trace.at(20, y), 255) << y;
}

// From straight-left pixels the upper-left neighbour is tested against a
// window shifted by a full turn; the shift serves that one neighbour only.
TEST(EdgeFollower, UpperLeftStepFromStraightLeftUsesShiftedWindow) {
  Plane trace(48, 48);
  setRun(trace, 20, 30, 30, 30);
  trace.set(27, 29, 255);
  const Reports r = follow(trace, at(30, 30));
  EXPECT_EQ(r.frontier, (PointList{at(26, 30), at(27, 30)}));
  EXPECT_TRUE(r.contacts.empty());
  for (int x = 20; x <= 30; ++x) expectCleared(trace, x, 30);
  expectCleared(trace, 27, 29);
}

// Five pixels out the straight-left window has narrowed to about +pi +- 0.41;
// the upper-left neighbour's angle, about -2.98, lies only in the shifted one.
TEST(EdgeFollower, ShiftedWindowAdmitsUpperLeftStepFarFromAnchor) {
  Plane trace(48, 48);
  setRun(trace, 20, 30, 30, 30);
  trace.set(24, 29, 255);
  const Reports r = follow(trace, at(30, 30));
  EXPECT_EQ(r.frontier, (PointList{at(23, 30), at(24, 30)}));
  expectCleared(trace, 24, 29);
  for (int x = 20; x <= 30; ++x) expectCleared(trace, x, 30);
}

TEST(EdgeFollower, PendingVertexIsAContactOnlyBeyondDistanceThree) {
  struct Case {
    int dx, dy;
    bool contact;
  };
  for (const Case c : {Case{3, 0, false}, Case{3, 1, true}, Case{2, 2, false}}) {
    Plane trace(32, 32);
    setRun(trace, 10, 10, 12, 10);
    trace.set(10 + c.dx, 10 + c.dy, 2);
    const Reports r = follow(trace, at(10, 10));
    EXPECT_EQ(r.contacts, c.contact ? PointList{at(10 + c.dx, 10 + c.dy)} : PointList{})
        << c.dx << "," << c.dy;
    // A pending vertex is never a frontier point, whether entered or not.
    EXPECT_TRUE(r.frontier.empty()) << c.dx << "," << c.dy;
  }
}

TEST(EdgeFollower, EnteredPendingVertexIsConsumedAndStillReported) {
  Plane trace(32, 32);
  setRun(trace, 10, 10, 13, 10);
  trace.set(14, 10, 2);
  setRun(trace, 15, 10, 16, 10);
  const Reports r = follow(trace, at(10, 10));
  EXPECT_EQ(r.contacts, PointList{at(14, 10)});
  for (int x = 10; x <= 16; ++x) expectCleared(trace, x, 10);
}

TEST(EdgeFollower, EdgePixelMetTwiceIsRecordedTwice) {
  // (12, 10) is north-east of (11, 11) and north of (12, 11), both in the
  // lower-right sector, from which neither step is allowed.
  Plane trace(32, 32);
  trace.set(10, 10, 255);
  trace.set(11, 11, 255);
  trace.set(12, 11, 255);
  trace.set(12, 10, 255);
  const Reports r = follow(trace, at(10, 10));
  EXPECT_EQ(r.frontier, (PointList{at(12, 10), at(12, 10)}));
  EXPECT_EQ(trace.at(12, 10), 255);
}

TEST(EdgeFollower, WindowBoundsAreInclusive) {
  const double upperRight = std::atan(-1.0);  // the angle of (+1, -1)
  struct Case {
    int dx, dy;
    double low, high;
    bool entered;
  };
  const Case cases[] = {
      {1, 0, 0.0, 0.0, true},
      {1, 0, 1e-12, 1.0, false},
      {1, 0, -1.0, -1e-12, false},
      // Straight below, above and left take the rounded quarter and half
      // turns as their angles, exactly.
      {0, 1, -1.0, 1.5708, true},
      {0, 1, -1.0, std::nextafter(1.5708, 0.0), false},
      {0, -1, -1.5708, 1.0, true},
      {0, -1, std::nextafter(-1.5708, 0.0), 1.0, false},
      {-1, 0, 3.1416, 3.1416, true},
      {-1, 0, -1.0, std::nextafter(3.1416, 0.0), false},
      {1, -1, upperRight, upperRight, true},
      {1, -1, std::nextafter(upperRight, 0.0), 0.0, false},
  };
  for (const Case &c : cases) {
    Plane trace(16, 16);
    trace.set(8, 8, 255);
    trace.set(8 + c.dx, 8 + c.dy, 255);
    const Reports r = follow(trace, at(8, 8), c.low, c.high);
    EXPECT_EQ(trace.at(8 + c.dx, 8 + c.dy), c.entered ? 0 : 255) << c.dx << "," << c.dy;
    EXPECT_EQ(r.frontier, c.entered ? PointList{} : PointList{at(8 + c.dx, 8 + c.dy)});
  }
}

TEST(EdgeFollower, ForeignStateAllowsOnlyTheAnchor) {
  Plane trace(16, 16);
  setRun(trace, 7, 7, 9, 9);
  const Reports r = follow(trace, at(8, 8), openLow, openHigh, 42);
  EXPECT_EQ(r.frontier.size(), 8u);
  expectCleared(trace, 8, 8);
}

// A run 36 pixels straight on from the anchor leaves the window
// axis +- asin(2 / 36) = axis +- 0.0555842. After it the run bends: two
// diagonal steps, straight on two pixels beside the axis, and one more
// diagonal step to the pixel 54 along and 3 beside, which lies atan(3 / 54) =
// 0.0554985 off the axis, 0.0000857 inside the window; one more pixel beside
// (4 off, at 0.0739) is not entered and ends the run. That margin is wider
// than the rounding of the turn constants but narrower than a change of 1 in
// their last digit:
// - straight down, bending right: the axis is 1.5708 but the pixel's angle
//   is the true atan(54 / 3) = 1.5707963 - 0.0554985; the margin shrinks by
//   0.0000037 and would be gone with 1.5709;
// - straight down, bending left: the pixel's angle is atan(54 / -3) + 3.1416
//   = 1.5708037 + 0.0554985 against the window's top 1.5708 + 0.0555842,
//   gone with 3.1417 or with 1.5707;
// - straight left, bending up: the pixel's angle atan(-3 / -54) - 3.1416
//   goes against the straight-left window shifted by 6.2832, whose top
//   3.1416 + 0.0555842 - 6.2832 it meets only with 6.2832 exactly twice
//   3.1416; gone with 6.2833.
struct TurnCase {
  const char *name;
  // Offset from the anchor of the run's point (along, beside).
  int alongX, alongY, besideX, besideY;
};

constexpr TurnCase turnCases[] = {
    {"down, bending right", 0, 1, 1, 0},
    {"down, bending left", 0, 1, -1, 0},
    {"left, bending up", -1, 0, 0, -1},
};

Plane turnRun(const TurnCase &c, Point anchor) {
  Plane trace(140, 140);
  auto put = [&](int along, int beside) {
    trace.set(pointX(anchor) + c.alongX * along + c.besideX * beside,
              pointY(anchor) + c.alongY * along + c.besideY * beside, 255);
  };
  for (int along = 0; along <= 36; ++along) put(along, 0);
  put(37, 1);
  for (int along = 38; along <= 53; ++along) put(along, 2);
  put(54, 3);
  put(54, 4);
  return trace;
}

TEST(EdgeFollower, RoundedTurnConstantsDecideWhereBentRunsEnd) {
  const Point anchor = at(70, 70);
  for (const TurnCase &c : turnCases) {
    const Point last = at(70 + c.alongX * 54 + c.besideX * 4, 70 + c.alongY * 54 + c.besideY * 4);
    Plane fast = turnRun(c, anchor);
    Image plain = threeBytesOf(fast);
    const Reports r = follow(fast, anchor);
    Reports p;
    reference::followEdge(anchor, anchor, 0, openLow, openHigh, p.frontier, p.contacts,
                          plain.data(), plain.width);
    for (const Reports *reports : {&r, static_cast<const Reports *>(&p)}) {
      EXPECT_EQ(reports->frontier, PointList{last}) << c.name;
      EXPECT_TRUE(reports->contacts.empty()) << c.name;
    }
    const Plane plainMarks = test::planeOf(plain);
    for (const Plane *trace : {static_cast<const Plane *>(&fast), &plainMarks}) {
      for (int y = 0; y < trace->height; ++y)
        for (int x = 0; x < trace->width; ++x)
          EXPECT_EQ(trace->at(x, y), at(x, y) == last ? 255 : 0) << c.name << " " << x << "," << y;
    }
  }
}

// A trace buffer as the search sees it: a map with a cleared two-pixel
// border and some pixels already marked pending.
Image traceFrom(const Image &map, std::mt19937 &rng, double pendingShare) {
  Image trace = map;
  std::bernoulli_distribution pending(pendingShare);
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const bool border = x < 2 || y < 2 || x >= map.width - 2 || y >= map.height - 2;
      if (border)
        trace.set(x, y, 0);
      else if (trace.at(x, y) != 0 && pending(rng))
        trace.at(x, y) = 2;
    }
  }
  return trace;
}

TEST(EdgeFollower, MatchesNestedFollowerOnGeneratedMaps) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const test::NamedMap &named : test::generatedMaps()) {
    if (named.map.width < 5 || named.map.height < 5) continue;
    Image slow = traceFrom(named.map, rng, 0.05);
    Plane fast = test::planeOf(slow);
    std::uniform_int_distribution<int> px(2, fast.width - 3), py(2, fast.height - 3);
    // A run of explorations on one buffer, as a search makes them, with now
    // and then a narrowed window or a non-anchor state.
    for (int round = 0; round < 40; ++round) {
      const Point anchor = at(px(rng), py(rng));
      double low = openLow, high = openHigh;
      int state = 0;
      if (round % 5 == 4) {
        state = static_cast<int>(rng() % 9);
        low = -4 + 4 * unit(rng);
        high = low + 5 * unit(rng);
      }
      Reports a, b;
      FollowStack stack;
      followEdge(anchor, anchor, state, low, high, a.frontier, a.contacts, fast.data(), fast.width,
                 stack);
      reference::followEdge(anchor, anchor, state, low, high, b.frontier, b.contacts, slow.data(),
                            slow.width);
      ASSERT_EQ(a.frontier, b.frontier) << named.name << " round " << round;
      ASSERT_EQ(a.contacts, b.contacts) << named.name << " round " << round;
      ASSERT_EQ(fast.bytes, test::planeOf(slow).bytes) << named.name << " round " << round;
    }
  }
}

TEST(EdgeFollower, LongChainsNeedNoDeepStack) {
  // A straight run and a staircase, each several thousand pixels long and
  // followed in one exploration, on a thread with a 64 KiB stack.
  Plane straight(6003, 5);
  setRun(straight, 2, 2, 6000, 2);
  Plane stairs = test::planeOf(test::staircaseMap(2400, 2400));
  Reports straightReports, stairReports;
  const bool ran = test::runOnSmallStack([&] {
    straightReports = follow(straight, at(2, 2));
    stairReports = follow(stairs, at(2, 2));
  });
  ASSERT_TRUE(ran);
  EXPECT_TRUE(straightReports.frontier.empty());
  for (int x = 2; x <= 6000; ++x) ASSERT_EQ(straight.at(x, 2), 0) << x;
  // The staircase keeps close to its diagonal, so it is followed to its end.
  for (int y = 0; y < stairs.height; ++y)
    for (int x = 0; x < stairs.width; ++x) ASSERT_EQ(stairs.at(x, y), 0) << x << "," << y;
  EXPECT_TRUE(stairReports.frontier.empty());
}

}  // namespace
}  // namespace ostrel
