#include "reference/contour_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "contour/contour_search.h"
#include "reference/edge_map_search.h"
#include "reference/shape_measure.h"
#include "shape/measure_shape.h"
#include "support/edge_maps.h"
#include "support/image_fixture.h"
#include "support/points.h"
#include "support/small_stack.h"

namespace ostrel {
namespace {

using reference::measureShape;
using test::Image;
using test::Plane;

using test::at;

// Records every loop a search hands over, then decides on it with `decide`.
struct LoopRecorder {
  std::function<bool(Shape &)> decide;
  std::vector<PointList> loops;

  bool operator()(Shape &shape) {
    loops.push_back(shape.points);
    return decide(shape);
  }
};

bool rejectAll(Shape &) { return false; }
bool acceptAll(Shape &shape) {
  shape.name = "accepted";
  shape.isQuad = true;
  return true;
}

struct SearchResult {
  ShapeList shapes;
  std::vector<PointList> loops;
  Plane trace{1, 1};
};

SearchResult searchFrame(const Image &edges, std::function<bool(Shape &)> decide) {
  SearchResult result;
  result.trace = Plane(edges.width, edges.height, 77);
  LoopRecorder recorder{std::move(decide), {}};
  reference::searchEdgeMap(edges.data(), result.trace.data(), result.shapes, edges.width,
                           edges.height, recorder);
  result.loops = std::move(recorder.loops);
  return result;
}

Image squareOutline(int w, int h, int x0, int y0, int x1, int y1) {
  Image map(w, h);
  test::drawPolygon(map, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return map;
}

bool allZero(const Plane &plane) {
  for (std::uint8_t b : plane.bytes)
    if (b != 0) return false;
  return true;
}

// The trace buffer of the plain search, which keeps 3-byte pixels, as the
// library's plane: byte 0 of each pixel holds its mark.
std::vector<std::uint8_t> marksOf(const Image &plainTrace) {
  return test::byteZeroOf(plainTrace.data(), plainTrace.width, plainTrace.height);
}

TEST(ContourSearch, FramesOfFourPixelsOrLessHoldOnlyBorder) {
  for (const auto &[w, h] :
       {std::pair{4, 40}, std::pair{40, 4}, std::pair{1, 1}, std::pair{3, 9}}) {
    const SearchResult r = searchFrame(Image(w, h, 255), acceptAll);
    EXPECT_TRUE(r.shapes.empty()) << w << "x" << h;
    EXPECT_TRUE(r.loops.empty()) << w << "x" << h;
    EXPECT_TRUE(allZero(r.trace)) << w << "x" << h;
  }
}

TEST(ContourSearch, IsolatedPixelIsConsumedWithoutAShape) {
  Image edges(20, 20);
  edges.set(9, 9, 255);
  const SearchResult r = searchFrame(edges, acceptAll);
  EXPECT_TRUE(r.loops.empty());
  EXPECT_TRUE(r.shapes.empty());
  EXPECT_TRUE(allZero(r.trace));
}

TEST(ContourSearch, SquareOutlineClosesIntoFourVertexLoop) {
  const Image edges = squareOutline(60, 60, 10, 10, 40, 40);
  const PointList expected{at(10, 10), at(40, 13), at(37, 40), at(13, 40)};
  SearchResult r = searchFrame(edges, rejectAll);
  ASSERT_FALSE(r.loops.empty());
  EXPECT_EQ(r.loops[0], expected);

  r = searchFrame(edges, measureShape);
  ASSERT_EQ(r.loops.size(), 1u);
  EXPECT_EQ(r.loops[0], expected);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_EQ(r.shapes[0].points, (PointList{at(10, 10), at(13, 40), at(37, 40), at(40, 13)}));
  EXPECT_EQ(r.shapes[0].name, "Quadrilatero");
  EXPECT_TRUE(allZero(r.trace));

  // The library's measurement handed in gives the same.
  Plane trace(60, 60, 9);
  ShapeList shapes;
  reference::searchEdgeMap(edges.data(), trace.data(), shapes, 60, 60);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].points, r.shapes[0].points);
  EXPECT_EQ(trace.bytes, r.trace.bytes);
}

TEST(ContourSearch, TailMakesTheSeedTheLoopStart) {
  Image edges = squareOutline(70, 70, 20, 20, 50, 50);
  test::drawLine(edges, 5, 35, 20, 35);
  const SearchResult r = searchFrame(edges, measureShape);
  ASSERT_FALSE(r.loops.empty());
  EXPECT_EQ(r.loops[0], (PointList{at(5, 35), at(20, 38), at(23, 50), at(50, 47), at(47, 20),
                                   at(20, 23), at(20, 32)}));
  // It fails the quadrilateral test.
  EXPECT_TRUE(r.shapes.empty());
}

// A diamond of one-pixel diagonals, worked through by hand from the rules of
// the exploration. The scan meets its left corner (10, 30) first. Along a
// diagonal every pixel lies at the same angle from the anchor, so each run is
// followed to the next corner, where the step that turns onto the next side
// is not allowed in the run's quadrant: the exploration from (10, 30) leaves
// (31, 11) and (31, 49). (31, 49) is expanded first and leaves (49, 29);
// expanding (49, 29) enters the pending (31, 11), the bottom entry of the
// stack, whose path is just the seed. The loop runs counter-clockwise on the
// image, so measurement keeps its order.
TEST(ContourSearch, DiamondClosesIntoItsFourCornersWorkedOutByHand) {
  Image edges(60, 60);
  test::drawPolygon(edges, {{10, 30}, {30, 50}, {50, 30}, {30, 10}});
  const PointList loop{at(10, 30), at(31, 49), at(49, 29), at(31, 11)};
  const SearchResult r = searchFrame(edges, measureShape);
  ASSERT_EQ(r.loops.size(), 1u);
  EXPECT_EQ(r.loops[0], loop);
  ASSERT_EQ(r.shapes.size(), 1u);
  EXPECT_EQ(r.shapes[0].points, loop);
  EXPECT_FALSE(r.shapes[0].reversed);
  EXPECT_TRUE(allZero(r.trace));

  Image plainTrace(60, 60, 77);
  ShapeList plainShapes;
  reference::findShapes(edges.data(), plainTrace.data(), plainShapes, 60, 60, measureShape);
  ASSERT_EQ(plainShapes.size(), 1u);
  EXPECT_EQ(plainShapes[0].points, loop);
}

// These two lines make a frontier hold one pixel twice, so two pending
// entries stand at one point and a contact there matches both.
Image twoEntriesAtOnePoint() {
  Image edges(40, 20);
  test::drawLine(edges, 31, 4, 28, 9);
  test::drawLine(edges, 23, 12, 30, 4);
  return edges;
}

TEST(ContourSearch, ContactMatchingTwoEntriesTriesBothFromTheBottom) {
  const Image edges = twoEntriesAtOnePoint();
  const SearchResult rejected = searchFrame(edges, rejectAll);
  ASSERT_EQ(rejected.loops.size(), 2u);
  EXPECT_EQ(rejected.loops[0], rejected.loops[1]);

  const SearchResult accepted = searchFrame(edges, acceptAll);
  ASSERT_EQ(accepted.loops.size(), 1u);
  EXPECT_EQ(accepted.loops[0], rejected.loops[0]);
  ASSERT_EQ(accepted.shapes.size(), 1u);
  EXPECT_EQ(accepted.shapes[0].points, rejected.loops[0]);
}

TEST(ContourSearch, RejectedLoopsLetTheSearchRunUntilNothingIsPending) {
  for (const Image &edges : {squareOutline(60, 60, 10, 10, 40, 40), twoEntriesAtOnePoint(),
                             test::nestedRingMap(61, 53, 3)}) {
    const SearchResult r = searchFrame(edges, rejectAll);
    EXPECT_FALSE(r.loops.empty());
    EXPECT_TRUE(r.shapes.empty());
    // Every pushed vertex was expanded and so consumed; the scan took the rest.
    EXPECT_TRUE(allZero(r.trace));
  }
}

TEST(ContourSearch, AcceptedShapeLeavesItsPendingVerticesMarked) {
  // A square with a spur on its top side: the search closes the square while
  // a vertex on the spur is still pending.
  Image edges = squareOutline(60, 60, 10, 10, 40, 40);
  test::drawLine(edges, 25, 10, 25, 3);
  Plane trace(60, 60);
  PointList seeds;
  reference::copyWithBorder(edges.data(), trace.data(), 60, 60, seeds);
  Image plain(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) plain.set(x, y, trace.at(x, y));
  ContourWorkspace ws;
  ShapeList shapes, plainShapes;
  traceContourWith<reference::EveryEntry>(at(10, 10), trace.data(), shapes, 60, ws, acceptAll);
  reference::traceContour(at(10, 10), plain.data(), plainShapes, 60, acceptAll);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(trace.at(25, 7), 2);
  EXPECT_EQ(trace.bytes, marksOf(plain));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (x != 25 || y != 7) {
        EXPECT_NE(trace.at(x, y), 2) << x << "," << y;
      }
}

TEST(ContourSearch, ForeignPendingMarkClosesNothing) {
  // A mark 2 that no entry of this search stands at: the exploration reports
  // it as a contact, and nothing is measured.
  Plane trace(40, 20);
  for (int x = 5; x <= 30; ++x) trace.set(x, 10, 255);
  trace.set(20, 11, 2);
  LoopRecorder recorder{acceptAll, {}};
  ContourWorkspace ws;
  ShapeList shapes;
  traceContourWith<reference::EveryEntry>(at(5, 10), trace.data(), shapes, trace.width, ws,
                                          recorder);
  EXPECT_TRUE(recorder.loops.empty());
  EXPECT_TRUE(shapes.empty());
}

TEST(ContourSearch, SearchFromOneSeedWithTheLibrarysMeasurementReducesToCorners) {
  Plane trace = test::planeOf(squareOutline(60, 60, 10, 10, 40, 40));
  ShapeList shapes;
  ContourWorkspace ws;
  CornerScratch corners;
  traceContourWith(at(10, 10), trace.data(), shapes, 60, ws, ShapeMeasure{&corners});
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].points, (PointList{at(10, 10), at(13, 40), at(37, 40), at(40, 13)}));
}

// A measurement that accepts some loops and rejects others, by their
// content, and writes the record so that copies can be compared.
bool acceptSome(Shape &shape) {
  std::uint32_t h = 2166136261u;
  for (Point p : shape.points) h = (h ^ p) * 16777619u;
  shape.perimeter = static_cast<double>(shape.points.size());
  shape.area = static_cast<double>(h % 1000);
  shape.name = "seen";
  return h % 7 == 0;
}

void expectSameShapes(const ShapeList &a, const ShapeList &b, const std::string &what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].points, b[i].points) << what << " shape " << i;
    EXPECT_EQ(a[i].perimeter, b[i].perimeter) << what << " shape " << i;
    EXPECT_EQ(a[i].area, b[i].area) << what << " shape " << i;
    EXPECT_EQ(a[i].centerX, b[i].centerX) << what << " shape " << i;
    EXPECT_EQ(a[i].centerY, b[i].centerY) << what << " shape " << i;
    EXPECT_EQ(a[i].isQuad, b[i].isQuad) << what << " shape " << i;
    EXPECT_EQ(a[i].name, b[i].name) << what << " shape " << i;
    EXPECT_EQ(a[i].reversed, b[i].reversed) << what << " shape " << i;
  }
}

TEST(ContourSearch, MatchesPlainSearchOnGeneratedMaps) {
  struct Decision {
    const char *name;
    bool (*decide)(Shape &);
  };
  const Decision decisions[] = {{"reject", rejectAll},
                                {"accept", acceptAll},
                                {"some", acceptSome},
                                {"measure", measureShape}};
  int loopsSeen = 0;
  int measuredShapes = 0;
  for (const test::NamedMap &named : test::generatedMaps()) {
    for (const Decision &d : decisions) {
      const std::string what = named.name + " " + d.name;
      const SearchResult fast = searchFrame(named.map, d.decide);
      Image slowTrace(named.map.width, named.map.height, 77);
      ShapeList slowShapes;
      LoopRecorder recorder{d.decide, {}};
      reference::findShapes(named.map.data(), slowTrace.data(), slowShapes, named.map.width,
                            named.map.height, std::ref(recorder));
      ASSERT_EQ(fast.loops, recorder.loops) << what;
      ASSERT_EQ(fast.trace.bytes, marksOf(slowTrace)) << what;
      expectSameShapes(fast.shapes, slowShapes, what);
      loopsSeen += static_cast<int>(fast.loops.size());
      if (d.decide == measureShape) measuredShapes += static_cast<int>(fast.shapes.size());
    }
  }
  // Both the closing and the accepting paths ran, with real measurement too.
  EXPECT_GT(loopsSeen, 1000);
  EXPECT_GT(measuredShapes, 20) << measuredShapes;
}

// A recorder for measurements that answer by the loop's points alone, which
// the search may ask once per distinct loop.
struct PointsOnlyRecorder {
  static constexpr bool answersByPointsAlone = true;
  bool (*decide)(Shape &);
  std::vector<PointList> *loops;
  bool operator()(Shape &shape) {
    loops->push_back(shape.points);
    return decide(shape);
  }
};

std::size_t distinctCount(std::vector<PointList> loops) {
  std::sort(loops.begin(), loops.end());
  return static_cast<std::size_t>(std::unique(loops.begin(), loops.end()) - loops.begin());
}

// True when `part` is `whole` with some elements left out, order kept.
bool isSubsequence(const std::vector<PointList> &part, const std::vector<PointList> &whole) {
  std::size_t j = 0;
  for (const PointList &loop : part) {
    while (j < whole.size() && whole[j] != loop) ++j;
    if (j == whole.size()) return false;
    ++j;
  }
  return true;
}

TEST(ContourSearch, MeasurementByPointsAloneIsAskedOncePerDistinctLoop) {
  const std::pair<const char *, bool (*)(Shape &)> decisions[] = {
      {"reject", rejectAll}, {"some", acceptSome}, {"measure", measureShape}};
  std::size_t asked = 0, offered = 0;
  for (const test::NamedMap &named : test::generatedMaps()) {
    for (const auto &[name, decide] : decisions) {
      const std::string what = named.name + " " + name;
      SearchResult fast;
      fast.trace = Plane(named.map.width, named.map.height, 77);
      reference::searchEdgeMap(named.map.data(), fast.trace.data(), fast.shapes, named.map.width,
                               named.map.height, PointsOnlyRecorder{decide, &fast.loops});
      Image slowTrace(named.map.width, named.map.height, 77);
      ShapeList slowShapes;
      LoopRecorder recorder{decide, {}};
      reference::findShapes(named.map.data(), slowTrace.data(), slowShapes, named.map.width,
                            named.map.height, std::ref(recorder));
      ASSERT_EQ(fast.trace.bytes, marksOf(slowTrace)) << what;
      expectSameShapes(fast.shapes, slowShapes, what);
      // Only repeats are left out: every loop the plain search offers is
      // still asked about, in the same order, and each just once. (A loop
      // closed in one expansion ends with the vertex expanded there, so
      // loops of different expansions differ, and the distinct loops of a
      // whole frame are those of its expansions.)
      ASSERT_TRUE(isSubsequence(fast.loops, recorder.loops)) << what;
      for (const PointList &loop : recorder.loops)
        ASSERT_NE(std::find(fast.loops.begin(), fast.loops.end(), loop), fast.loops.end()) << what;
      ASSERT_EQ(fast.loops.size(), distinctCount(recorder.loops)) << what;
      asked += fast.loops.size();
      offered += recorder.loops.size();
    }
  }
  // The maps do close repeated loops, so the check above saw some skipped.
  EXPECT_LT(asked, offered);
}

TEST(ContourSearch, FrameAbandonedMidSearchDoesNotAffectTheNext) {
  // Running out of memory mid-search unwinds through the search; the next
  // frame rewrites the whole trace buffer, so it sees nothing of the first.
  const Image edges = test::quadMap(97, 61, 8, 3);
  const SearchResult clean = searchFrame(edges, acceptSome);
  ASSERT_GT(clean.loops.size(), 3u);
  Plane trace(edges.width, edges.height, 77);
  int calls = 0;
  auto failing = [&](Shape &) -> bool {
    if (++calls == 3) throw std::bad_alloc();
    return false;
  };
  ShapeList shapes;
  EXPECT_THROW(reference::searchEdgeMap(edges.data(), trace.data(), shapes, edges.width,
                                        edges.height, failing),
               std::bad_alloc);
  ShapeList again;
  LoopRecorder recorder{acceptSome, {}};
  reference::searchEdgeMap(edges.data(), trace.data(), again, edges.width, edges.height, recorder);
  EXPECT_EQ(recorder.loops, clean.loops);
  EXPECT_EQ(trace.bytes, clean.trace.bytes);
  expectSameShapes(again, clean.shapes, "after abandoned frame");
}

TEST(ContourSearch, BigFramesNeedNoDeepStack) {
  const Image spiral = test::spiralMap(2048, 1536, 5);
  const Image rings = test::nestedRingMap(1024, 1024, 4);
  const Image noise = test::noiseMap(640, 480, 0.5, 11);
  std::vector<SearchResult> results(3);
  const bool ran = test::runOnSmallStack([&] {
    results[0] = searchFrame(spiral, measureShape);
    results[1] = searchFrame(rings, measureShape);
    results[2] = searchFrame(noise, measureShape);
  });
  ASSERT_TRUE(ran);
  // The spiral never closes; each ring but the innermost few is a square.
  EXPECT_TRUE(results[0].shapes.empty());
  EXPECT_TRUE(allZero(results[0].trace));
  EXPECT_GT(results[1].shapes.size(), 100u);
  // Each gives what it gives on this thread's stack, and the noise what the
  // plain search gives.
  const Image *maps[] = {&spiral, &rings, &noise};
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SearchResult here = searchFrame(*maps[i], measureShape);
    EXPECT_EQ(results[i].trace.bytes, here.trace.bytes) << i;
    expectSameShapes(results[i].shapes, here.shapes, "map " + std::to_string(i));
  }
  Image plainTrace(noise.width, noise.height, 77);
  ShapeList plainShapes;
  reference::findShapes(noise.data(), plainTrace.data(), plainShapes, noise.width, noise.height,
                        measureShape);
  EXPECT_EQ(results[2].trace.bytes, marksOf(plainTrace));
  expectSameShapes(results[2].shapes, plainShapes, "noise");
}

TEST(ContourSearch, HugeFrameWithLongEdgesCompletes) {
  const Image spiral = test::spiralMap(4096, 4096, 16);
  const SearchResult r = searchFrame(spiral, measureShape);
  EXPECT_TRUE(r.shapes.empty());
  EXPECT_TRUE(allZero(r.trace));
  const Image stairs = test::staircaseMap(4096, 4096);
  EXPECT_TRUE(allZero(searchFrame(stairs, measureShape).trace));
}

}  // namespace
}  // namespace ostrel
