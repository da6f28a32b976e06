// findPattern ends the contour searches once two shapes are accepted, since
// only the first two are ever paired and reported. These tests hold it to
// the answers of the full search, frame after frame, including frames whose
// full search accepts many more shapes and leaves the searches not run with
// their marks in the trace buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contour/contour_search.h"
#include "core/records.h"
#include "filters/filter_chain.h"
#include "marker/orientation.h"
#include "ostrel/ostrel.h"
#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "render.h"
#include "shape/measure_shape.h"
#include "support/stress_frames.h"
#include "trace/seed_columns.h"

namespace ostrel {
namespace {

struct Answer {
  int found = 0;
  std::array<std::int32_t, 8> x{}, y{};
  bool operator==(const Answer &) const = default;
};

struct FullSearch {
  Answer answer;
  std::size_t shapes = 0;
};

// The whole detection with every search run: the reference filters, the
// full contour search and the pairing of the first two shapes.
FullSearch detectWithFullSearch(const std::uint8_t *rgb, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), unused(bytes);
  const reference::WorkBuffers buffers{gray.data(), smooth.data(), edges.data(), scratch.data(),
                                       unused.data()};
  reference::runFilters(rgb, buffers, width, height);
  std::vector<std::uint8_t> trace(static_cast<std::size_t>(width) * height);
  ShapeList shapes;
  reference::searchEdgeMap(edges.data(), trace.data(), shapes, width, height);
  PointList matched;
  pairShapes(shapes, packedRgbView(rgb, width, height), matched);
  FullSearch full;
  full.shapes = shapes.size();
  if (shapes.size() < 2) return full;
  full.answer.found = 1;
  for (std::size_t s = 0; s < 2; ++s)
    for (std::size_t i = 0; i < 4; ++i) {
      full.answer.x[s * 4 + i] = pointX(shapes[s].points[i]);
      full.answer.y[s * 4 + i] = pointY(shapes[s].points[i]);
    }
  return full;
}

std::vector<std::uint8_t> markerFrame(int width, int height, std::uint64_t seed) {
  render::Random random(seed);
  render::MarkerParams p;
  p.width = width;
  p.height = height;
  p.centerX = width * random.uniform(0.3, 0.7);
  p.centerY = height * random.uniform(0.3, 0.7);
  p.size = height * random.uniform(0.3, 0.6);
  p.rotationDeg = random.uniform(-40, 40);
  p.background.kind = seed % 2 ? render::BackgroundKind::clutter : render::BackgroundKind::texture;
  p.effects.blurSigma = random.uniform(0.5, 1.2);
  p.effects.noiseSigma = random.uniform(0, 3);
  const render::Frame f = render::renderMarker(p).frame;
  return f.pixels;
}

TEST(ReportedShapes, FindPatternGivesTheFullSearchsAnswerFrameAfterFrame) {
  for (const auto &[width, height] : {std::pair{320, 240}, std::pair{257, 191}}) {
    // Busy frames with many accepted shapes between marker frames, so that
    // each frame starts from the marks an early stop left behind.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> frames;
    for (const stress::StressCase &c : stress::stressCases()) {
      const test::Image image = c.make(width, height);
      frames.push_back({c.name, {image.data(), image.data() + image.bytes.size()}});
      frames.push_back({"marker after " + c.name, markerFrame(width, height, frames.size())});
    }
    initOstrel(width, height);
    int stoppedEarly = 0;
    for (const auto &[name, rgb] : frames) {
      const FullSearch full = detectWithFullSearch(rgb.data(), width, height);
      Answer got;
      got.found = findPattern(got.x.data(), got.y.data(), rgb.data(), width, height);
      ASSERT_EQ(got, full.answer) << name << " at " << width << "x" << height;
      if (full.shapes > 2) ++stoppedEarly;
    }
    finishOstrel();
    // Enough frames had shapes beyond the second for the stop to matter.
    EXPECT_GE(stoppedEarly, 5) << width << "x" << height;
  }
}

// The same pixels as the fused chain marks them.
SeedColumns seedColumnsOf(const PointList &seeds, int width, int height) {
  SeedColumns columns;
  columns.reset(width, height);
  for (Point p : seeds) columns.set(pointX(p), pointY(p));
  return columns;
}

TEST(ReportedShapes, SearchesStoppedEarlyFindTheFirstShapesOfTheFullSearch) {
  const int width = 320, height = 240;
  const test::Image image = stress::lineGrid(width, height, 16);
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), unused(bytes);
  reference::runFilters(image.data(),
                        {gray.data(), smooth.data(), edges.data(), scratch.data(), unused.data()},
                        width, height);
  ShapeList all;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> trace(pixels), fullTrace(pixels);
  reference::searchEdgeMap(edges.data(), fullTrace.data(), all, width, height);
  ASSERT_GT(all.size(), 3u);
  for (std::size_t enough : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    // Both forms of the seeds: the list of the straightforward copy
    // (reference::searchSeeds) and the column bits the fused chain marks
    // (findShapesInTrace). Each stopped search leaves its own trace buffer,
    // and both must leave the same one.
    std::vector<std::uint8_t> traceOfList;
    for (const bool fromColumns : {false, true}) {
      PointList seeds;
      reference::copyWithBorder(edges.data(), trace.data(), width, height, seeds);
      ContourWorkspace ws;
      CornerScratch corners;
      ShapeList first;
      if (fromColumns) {
        findShapesInTrace(trace.data(), seedColumnsOf(seeds, width, height), first, width, ws,
                          ShapeMeasure{&corners}, enough);
        EXPECT_EQ(trace, traceOfList) << enough;
      } else {
        reference::searchSeeds(trace.data(), seeds, first, width, ws, ShapeMeasure{&corners},
                               enough);
        traceOfList = trace;
      }
      ASSERT_EQ(first.size(), enough) << fromColumns;
      for (std::size_t i = 0; i < enough; ++i) {
        EXPECT_EQ(first[i].points, all[i].points) << i << " " << fromColumns;
        EXPECT_EQ(first[i].area, all[i].area) << i << " " << fromColumns;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel
