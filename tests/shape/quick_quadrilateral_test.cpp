// The quick quadrilateral walk against the exact one: the same result and the
// same fields on every kind of loop, the quick arc cosine within its bound,
// and the fallback taken where a checkpoint lies too close to the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/portable_math.h"
#include "filters/filter_chain.h"
#include "loops.h"
#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "reference/shape_measure.h"
#include "shape/measure_shape.h"
#include "shape/quadrilateral.h"
#include "shape/quick_acos.h"
#include "shape/turning_angle.h"
#include "support/stress_frames.h"

namespace ostrel {
namespace {

using reference::measureShape;
using stress::Random;
using test::loop;
using test::Printed;
using test::rectangleLoop;

double uniform(Random &rng) { return static_cast<double>(rng.next() >> 11) * 0x1p-53; }

TEST(QuickAcos, StaysWithinItsBoundOfTheCorrectlyRoundedArcCosine) {
  std::vector<double> arguments;
  for (int k = -20000; k <= 20000; ++k) arguments.push_back(k / 20000.0);
  // The ends, where the arc cosine is steepest, and both sides of the
  // points where the evaluation changes form.
  for (double end : {-1.0, 1.0}) {
    double c = end;
    for (int k = 0; k < 2000; ++k) arguments.push_back(c = std::nextafter(c, 0.0));
    for (double gap = 0x1p-52; gap < 0.5; gap *= 1.5) arguments.push_back(end * (1.0 - gap));
  }
  for (double middle : {-0.5, 0.5}) {
    double below = middle, above = middle;
    for (int k = 0; k < 200; ++k) {
      arguments.push_back(below = std::nextafter(below, -1.0));
      arguments.push_back(above = std::nextafter(above, 1.0));
    }
  }
  Random rng(7);
  for (int k = 0; k < 100000; ++k) arguments.push_back(2.0 * uniform(rng) - 1.0);
  arguments.push_back(0.0);
  arguments.push_back(-0.0);

  double worst = 0.0;
  for (double c : arguments) {
    const double quick = quickAcos(c);
    ASSERT_GE(quick, 0.0) << c;
    ASSERT_LE(quick, 3.141592653589793) << c;
    worst = std::max(worst, std::fabs(quick - portableAcos(c)));
    ASSERT_LE(std::fabs(quick - portableAcos(c)), quickAcosErrorBound) << c;
  }
  // The argument in quick_acos.h puts the error below 5.2e-10; a much
  // smaller worst case would mean the series is longer than the bound says.
  EXPECT_GT(worst, 1e-11);
}

// Runs the exact walk and isQuadrilateral on copies of the same loop, with
// `reversed` set beforehand both ways, and expects the same result and
// fields; also checks that a settled quick verdict is the exact one.
// Returns the quick verdict.
QuickVerdict expectSameAsExact(const PointList &points, const std::string &what) {
  QuickVerdict verdict = QuickVerdict::undecided;
  for (bool reversedBefore : {false, true}) {
    Shape exact;
    exact.points = points;
    exact.perimeter = test::loopLength(points);
    exact.name = "Objeto";
    exact.reversed = reversedBefore;
    Shape tested = exact;

    const QuickQuadrilateralResult quick = quickQuadrilateralTest(tested);
    const bool expected = exactQuadrilateralTest(exact);
    EXPECT_EQ(isQuadrilateral(tested), expected) << what << ": " << Printed{points};
    EXPECT_EQ(tested.reversed, exact.reversed) << what << ": " << Printed{points};
    EXPECT_EQ(tested.name, exact.name) << what << ": " << Printed{points};
    EXPECT_EQ(tested.points, points) << what;
    if (quick.verdict != QuickVerdict::undecided) {
      EXPECT_EQ(quick.verdict == QuickVerdict::passes, expected) << what << ": " << Printed{points};
      if (expected) {
        EXPECT_EQ(quick.reversed, exact.reversed) << what << ": " << Printed{points};
      }
    }
    verdict = quick.verdict;
  }
  return verdict;
}

// Loops with at least one edge, so that the perimeter is positive.
bool hasLength(const PointList &points) {
  return std::any_of(points.begin(), points.end(), [&](Point p) { return p != points[0]; });
}

PointList randomPolygon(Random &rng, int count, int extent) {
  PointList points;
  for (int i = 0; i < count; ++i) points.push_back(makePoint(rng.below(extent), rng.below(extent)));
  return points;
}

// A convex-ish outline: points at increasing angles around a centre, at
// random distances, so that the turning accumulates like a real outline's.
PointList randomStar(Random &rng, int count, int radius, bool clockwise) {
  const double centre = radius + 2.0;
  PointList points;
  for (int i = 0; i < count; ++i) {
    const double angle = 6.283185307179586 * (i + 0.8 * uniform(rng)) / count;
    const double r = radius * (0.6 + 0.4 * uniform(rng));
    const double y = centre + r * std::sin(angle) * (clockwise ? 1.0 : -1.0);
    points.push_back(
        makePoint(static_cast<int>(centre + r * std::cos(angle)), static_cast<int>(y)));
  }
  return points;
}

// A quadrilateral outline through four jittered corners, with jittered points
// along every side and a random start: many pass, and many reach a
// checkpoint near the tolerance by a few degrees.
PointList jitteredQuadrilateral(Random &rng, int size) {
  const int corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  const int jitter = std::max(1, size / 4);
  PointList points;
  for (int c = 0; c < 4; ++c) {
    const int *from = corners[c];
    const int *to = corners[(c + 1) % 4];
    const int steps = 1 + rng.below(6);
    for (int s = 0; s < steps; ++s) {
      const int x = from[0] + (to[0] - from[0]) * s / steps + rng.below(jitter);
      const int y = from[1] + (to[1] - from[1]) * s / steps + rng.below(jitter);
      points.push_back(makePoint(x + 100, y + 100));
    }
  }
  std::rotate(points.begin(), points.begin() + rng.below(static_cast<int>(points.size())),
              points.end());
  if (rng.below(2) == 0) std::reverse(points.begin(), points.end());
  return points;
}

TEST(QuickQuadrilateralTest, MatchesTheExactWalkOnRandomPolygons) {
  Random rng(1);
  int passed = 0;
  for (int extent : {4, 12, 100, 1000, 65536}) {
    for (int k = 0; k < 1500; ++k) {
      const PointList points = randomPolygon(rng, 3 + rng.below(30), extent);
      if (!hasLength(points)) continue;
      expectSameAsExact(points, "random polygon in " + std::to_string(extent));
    }
    for (int k = 0; k < 1500; ++k) {
      const PointList points =
          randomStar(rng, 3 + rng.below(40), std::min(extent, 30000), rng.below(2) == 0);
      if (!hasLength(points)) continue;
      if (expectSameAsExact(points, "star") == QuickVerdict::passes) ++passed;
    }
  }
  for (int size : {20, 60, 300, 5000, 40000}) {
    for (int k = 0; k < 1500; ++k) {
      if (expectSameAsExact(jitteredQuadrilateral(rng, size), "jittered quadrilateral") ==
          QuickVerdict::passes)
        ++passed;
    }
  }
  // Both outcomes occur in quantity, so both paths were compared.
  EXPECT_GT(passed, 1000);
}

TEST(QuickQuadrilateralTest, MatchesTheExactWalkOnRectanglesFromEveryStartPoint) {
  struct Box {
    int left, top, right, bottom;
  };
  for (const Box b : {Box{0, 0, 1, 1}, Box{3, 5, 4, 30}, Box{10, 10, 50, 50}, Box{0, 0, 80, 20},
                      Box{7, 2, 38, 57}, Box{1, 1, 200, 3}}) {
    for (bool clockwise : {true, false}) {
      const PointList outline =
          rectangleLoop(b.left, b.top, b.right, b.bottom, {b.left, b.top}, clockwise);
      for (Point start : outline) {
        const PointList points = rectangleLoop(b.left, b.top, b.right, b.bottom,
                                               {pointX(start), pointY(start)}, clockwise);
        expectSameAsExact(points, "rectangle");
      }
    }
  }
}

TEST(QuickQuadrilateralTest, MatchesTheExactWalkOnEveryThreePointLoopOfASmallGrid) {
  for (int a = 0; a < 25; ++a)
    for (int b = 0; b < 25; ++b)
      for (int c = 0; c < 25; ++c) {
        const PointList points{makePoint(a % 5, a / 5), makePoint(3 * (b % 5), 2 * (b / 5)),
                               makePoint(c % 5 * 7, c / 5)};
        if (hasLength(points)) expectSameAsExact(points, "three points");
      }
}

// Repeated points (a 0 / 0 cosine) and straight runs whose cosine may round
// just outside [-1, 1] make the exact turning NaN from there on.
TEST(QuickQuadrilateralTest, MatchesTheExactWalkWhereTurnsAreNotANumber) {
  EXPECT_EQ(expectSameAsExact(loop({{0, 0}, {3, 3}, {6, 6}, {6, 40}, {40, 40}, {40, 0}}), "run"),
            QuickVerdict::passes);
  EXPECT_EQ(expectSameAsExact(loop({{0, 0}, {0, 0}, {0, 40}, {40, 40}, {40, 0}}), "repeat"),
            QuickVerdict::passes);
  Random rng(3);
  int nanTurns = 0;
  for (int k = 0; k < 4000; ++k) {
    PointList points = k % 2 == 0 ? randomStar(rng, 4 + rng.below(30), 3000, rng.below(2) == 0)
                                  : jitteredQuadrilateral(rng, 40 + rng.below(400));
    const std::size_t at = static_cast<std::size_t>(rng.below(static_cast<int>(points.size())));
    if (k % 4 < 2) {
      points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), points[at]);
    } else {
      // A straight run through `at`: the same step once more.
      const std::size_t after = (at + 1) % points.size();
      const int x = 2 * pointX(points[after]) - pointX(points[at]);
      const int y = 2 * pointY(points[after]) - pointY(points[at]);
      if (x < 0 || y < 0 || x > 65535 || y > 65535) continue;
      points.insert(points.begin() + static_cast<std::ptrdiff_t>(after) + 1, makePoint(x, y));
    }
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const double c = turningCosine(edgeBetween(points[i], points[i - 1]),
                                     edgeBetween(points[i], points[i + 1]));
      if (!(c >= -1.0 && c <= 1.0)) ++nanTurns;
    }
    expectSameAsExact(points, "not a number");
  }
  EXPECT_GT(nanTurns, 2000);
}

// The loops that measurement hands to the quadrilateral test when the
// contour search runs on generated edge maps and on the closed edge maps of
// hostile frames, at odd sizes.
std::vector<PointList> searchLoops(const std::uint8_t *edges, int width, int height) {
  std::vector<PointList> loops;
  std::vector<std::uint8_t> trace(static_cast<std::size_t>(width) * height);
  ShapeList shapes;
  auto record = [&loops](Shape &shape) {
    const PointList points = shape.points;
    const bool accepted = measureShape(shape);
    if (points.size() >= 3 && shape.perimeter >= minimumPerimeter && shape.area >= minimumArea)
      loops.push_back(points);
    return accepted;
  };
  reference::searchEdgeMap(edges, trace.data(), shapes, width, height, record);
  return loops;
}

test::Image randomEdgeMap(int width, int height, int percent, std::uint64_t seed) {
  test::Image map(width, height);
  Random rng(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rng.below(100) < percent) map.set(x, y, 255);
  return map;
}

std::vector<PointList> frameLoops(const test::Image &frame) {
  const std::size_t bytes = frame.bytes.size();
  std::vector<std::vector<std::uint8_t>> storage(5, std::vector<std::uint8_t>(bytes));
  const reference::WorkBuffers buffers{storage[0].data(), storage[1].data(), storage[2].data(),
                                       storage[3].data(), storage[4].data()};
  reference::runFilters(frame.data(), buffers, frame.width, frame.height);
  return searchLoops(buffers.edges, frame.width, frame.height);
}

TEST(QuickQuadrilateralTest, MatchesTheExactWalkOnLoopsOfTheContourSearch) {
  std::size_t loops = 0;
  for (int percent : {20, 45, 70, 95}) {
    const test::Image map = randomEdgeMap(97, 71, percent, 11 + percent);
    for (const PointList &points : searchLoops(map.data(), map.width, map.height)) {
      expectSameAsExact(points, "edge map at " + std::to_string(percent) + " %");
      ++loops;
    }
  }
  for (const auto &c : stress::stressCases()) {
    for (const PointList &points : frameLoops(c.make(161, 121))) {
      expectSameAsExact(points, c.name);
      ++loops;
    }
  }
  EXPECT_GT(loops, 10000u);
}

// Loops built so that the deciding checkpoint lies within 1e-9 degrees of the
// tolerance (found by a search over pairs of long edges), on both sides of
// it, for both senses and for the first and second checkpoints.
struct NearCase {
  const char *name;
  PointList points;
  std::size_t checkpointAt;  // the point where that checkpoint is compared
  double expected;           // its expected turning, before the sense
  bool passes;
  bool reversed;
};

void PrintTo(const NearCase &c, std::ostream *out) { *out << c.name; }

// The deviation at point `at` as the walk forms it.
double deviationAt(const PointList &p, std::size_t at, double expected) {
  double turning = 0.0, sense = 1.0;
  for (std::size_t i = 1; i <= at; ++i) {
    double degrees = turningDegrees(edgeBetween(p[i], p[i - 1]), edgeBetween(p[i], p[i + 1]));
    if (bendsCounterClockwise(p[i - 1], p[i], p[i + 1])) degrees = -degrees;
    turning += degrees;
    if (i == 1 && degrees < 0.0) sense = -1.0;
  }
  return std::fabs(turning - sense * expected);
}

class NearTolerance : public ::testing::TestWithParam<NearCase> {};

TEST_P(NearTolerance, FallsBackOnTheExactWalk) {
  const NearCase &c = GetParam();
  const double deviation = deviationAt(c.points, c.checkpointAt, c.expected);
  ASSERT_LT(std::fabs(deviation - 45.0), 1e-9);
  ASSERT_EQ(deviation <= 45.0, c.passes);

  Shape shape;
  shape.points = c.points;
  shape.perimeter = test::loopLength(c.points);
  EXPECT_EQ(quickQuadrilateralTest(shape).verdict, QuickVerdict::undecided);
  EXPECT_EQ(expectSameAsExact(c.points, c.name), QuickVerdict::undecided);

  shape.name = "Objeto";
  shape.reversed = !c.reversed;
  ASSERT_EQ(isQuadrilateral(shape), c.passes);
  EXPECT_EQ(shape.reversed, c.passes ? c.reversed : !c.reversed);
  EXPECT_EQ(shape.name, c.passes ? "Quadrilatero" : "Objeto");
}

INSTANTIATE_TEST_SUITE_P(
    Loops, NearTolerance,
    ::testing::Values(
        NearCase{"clockwise_135_below", loop({{2901, 33060}, {33000, 33000}, {11742, 54343}}), 1,
                 90.0, true, true},
        NearCase{"clockwise_135_above", loop({{2942, 32995}, {33000, 33000}, {11721, 54272}}), 1,
                 90.0, false, true},
        NearCase{"clockwise_135_above_far_side",
                 loop({{2869, 33054}, {33000, 33000}, {11300, 54778}}), 1, 90.0, false, true},
        NearCase{"counter_clockwise_135_below",
                 loop({{2860, 33056}, {33000, 33000}, {11680, 11759}}), 1, 90.0, true, false},
        NearCase{"counter_clockwise_135_above",
                 loop({{2942, 33005}, {33000, 33000}, {11721, 11728}}), 1, 90.0, false, false},
        NearCase{"clockwise_45_above", loop({{2756, 3060}, {33000, 3000}, {54406, 24321}}), 1, 90.0,
                 false, true},
        NearCase{"clockwise_45_below", loop({{2310, 3059}, {33000, 3000}, {54307, 24225}}), 1, 90.0,
                 true, true},
        NearCase{"two_turns_above",
                 loop({{2278, 2017}, {12000, 2000}, {17000, 10660}, {6210, 21488}}), 2, 90.0, false,
                 true},
        NearCase{"two_turns_below",
                 loop({{2807, 2009}, {12000, 2000}, {17000, 10660}, {6385, 21296}}), 2, 90.0, true,
                 true},
        NearCase{
            "second_checkpoint_below",
            loop({{21840, 30034}, {40000, 30000}, {40000, 45000}, {35000, 45000}, {13741, 23821}}),
            3, 180.0, true, true},
        NearCase{
            "second_checkpoint_above",
            loop({{21534, 30029}, {40000, 30000}, {40000, 45000}, {35000, 45000}, {13492, 23560}}),
            3, 180.0, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Many more loops near the tolerance, generated: three points whose turn at
// P1 comes within about 1e-7 degrees of 135, from pairs of long edges. A
// good share of them is left to the exact walk.
TEST(QuickQuadrilateralTest, MatchesTheExactWalkNearTheTolerance) {
  struct Step {
    int dx, dy;
    double angle;
  };
  // Steps of about 25000 pixels near 135 degrees (y down), sorted by angle.
  std::vector<Step> forward;
  Random rng(5);
  const double target = 135.0 / (180.0 / 3.1416) - (3.1416 - 3.141592653589793);
  for (int k = 0; k < 60000; ++k) {
    const double r = 25000.0 + 2000.0 * uniform(rng);
    const double a = target + 0.004 * (uniform(rng) - 0.5);
    const int dx = static_cast<int>(std::lround(r * std::cos(a)));
    const int dy = static_cast<int>(std::lround(r * std::sin(a)));
    forward.push_back({dx, dy, std::atan2(dy, dx)});
  }
  std::sort(forward.begin(), forward.end(),
            [](const Step &a, const Step &b) { return a.angle < b.angle; });

  int compared = 0, undecided = 0;
  for (int k = 0; k < 3000; ++k) {
    const int bx = 28000 + rng.below(2000), by = rng.below(100) - 50;
    const double back = std::atan2(by, bx);
    const double want = back + target;
    auto it = std::lower_bound(forward.begin(), forward.end(), want,
                               [](const Step &s, double a) { return s.angle < a; });
    for (auto j = it - (it == forward.begin() ? 0 : 1); j != forward.end() && j <= it; ++j) {
      if (std::fabs(j->angle - want) > 2e-9) continue;
      const PointList points{makePoint(33000 - bx, 33000 - by), makePoint(33000, 33000),
                             makePoint(33000 + j->dx, 33000 + j->dy)};
      ++compared;
      if (expectSameAsExact(points, "near 135") == QuickVerdict::undecided) ++undecided;
    }
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(undecided, 10);
}

}  // namespace
}  // namespace ostrel
