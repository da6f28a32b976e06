#include "contour/edge_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "reference/contour_search.h"
#include "support/edge_maps.h"
#include "support/image_fixture.h"
#include "support/small_stack.h"

namespace ostrel {
namespace {

using test::Image;

struct Reports {
  PointList frontier;
  PointList contacts;
};

Reports follow(Image &trace, Point anchor, double low = -followerTwoPi, double high = followerTwoPi,
               int state = 0) {
  Reports r;
  followEdge(anchor, anchor, state, low, high, r.frontier, r.contacts, trace.data(), trace.width);
  return r;
}

Point at(int x, int y) { return makePoint(x, y); }

void setRun(Image &map, int x0, int y0, int x1, int y1, std::uint8_t mark = 255) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) map.set(x, y, mark);
}

void expectCleared(const Image &map, int x, int y) {
  for (int c = 0; c < 3; ++c) EXPECT_EQ(map.at(x, y, c), 0) << x << "," << y << " byte " << c;
}

TEST(EdgeFollower, LoneAnchorIsConsumedAndReportsNothing) {
  Image trace(16, 16);
  trace.set(8, 8, 255);
  const Reports r = follow(trace, at(8, 8));
  EXPECT_TRUE(r.frontier.empty());
  EXPECT_TRUE(r.contacts.empty());
  expectCleared(trace, 8, 8);
}

TEST(EdgeFollower, RunThatBendsEndsWhereTheDirectionLeavesTheWindow) {
  Image trace(32, 32);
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
  Image trace(48, 48);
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
  Image trace(48, 48);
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
    Image trace(32, 32);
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
  Image trace(32, 32);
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
  Image trace(32, 32);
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
      {0, 1, -1.0, followerHalfPi, true},
      {0, -1, -followerHalfPi, 1.0, true},
      {-1, 0, followerPi, followerPi, true},
      {1, -1, upperRight, upperRight, true},
      {1, -1, std::nextafter(upperRight, 0.0), 0.0, false},
  };
  for (const Case &c : cases) {
    Image trace(16, 16);
    trace.set(8, 8, 255);
    trace.set(8 + c.dx, 8 + c.dy, 255);
    const Reports r = follow(trace, at(8, 8), c.low, c.high);
    EXPECT_EQ(trace.at(8 + c.dx, 8 + c.dy), c.entered ? 0 : 255) << c.dx << "," << c.dy;
    EXPECT_EQ(r.frontier, c.entered ? PointList{} : PointList{at(8 + c.dx, 8 + c.dy)});
  }
}

TEST(EdgeFollower, ForeignStateAllowsOnlyTheAnchor) {
  Image trace(16, 16);
  setRun(trace, 7, 7, 9, 9);
  const Reports r = follow(trace, at(8, 8), -followerTwoPi, followerTwoPi, 42);
  EXPECT_EQ(r.frontier.size(), 8u);
  expectCleared(trace, 8, 8);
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
    Image fast = traceFrom(named.map, rng, 0.05);
    Image slow = fast;
    std::uniform_int_distribution<int> px(2, fast.width - 3), py(2, fast.height - 3);
    // A run of explorations on one buffer, as a search makes them, with now
    // and then a narrowed window or a non-anchor state.
    for (int round = 0; round < 40; ++round) {
      const Point anchor = at(px(rng), py(rng));
      double low = -followerTwoPi, high = followerTwoPi;
      int state = 0;
      if (round % 5 == 4) {
        state = static_cast<int>(rng() % 9);
        low = -4 + 4 * unit(rng);
        high = low + 5 * unit(rng);
      }
      Reports a, b;
      followEdge(anchor, anchor, state, low, high, a.frontier, a.contacts, fast.data(), fast.width);
      reference::followEdge(anchor, anchor, state, low, high, b.frontier, b.contacts, slow.data(),
                            slow.width);
      ASSERT_EQ(a.frontier, b.frontier) << named.name << " round " << round;
      ASSERT_EQ(a.contacts, b.contacts) << named.name << " round " << round;
      ASSERT_EQ(fast.bytes, slow.bytes) << named.name << " round " << round;
    }
  }
}

TEST(EdgeFollower, LongChainsNeedNoDeepStack) {
  // A straight run and a staircase, each several thousand pixels long and
  // followed in one exploration, on a thread with a 64 KiB stack.
  Image straight(6003, 5);
  setRun(straight, 2, 2, 6000, 2);
  Image stairs = test::staircaseMap(2400, 2400);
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
