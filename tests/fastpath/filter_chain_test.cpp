// The fused filter chain against the five straightforward stages, pixel for
// pixel (the chain's one-byte planes against byte 0 of the stages' 3-byte
// buffers): on generated frames of many sizes (odd ones and the smallest that
// give edges among them), on renderer frames and on every benchmark frame.
#include "filters/filter_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "contour/contour_search.h"
#include "core/records.h"
#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "reference/working_buffers.h"
#include "render.h"
#include "shape/measure_shape.h"
#include "support/bench_frames.h"
#include "support/image_fixture.h"
#include "support/large_frames.h"
#include "support/points.h"
#include "support/stress_frames.h"

namespace ostrel {
namespace {

using reference::bytesPerPixel;
using reference::pixelOffset;
using reference::WorkBuffers;

std::size_t bytesOf(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
}

// The straightforward stages' working buffers (reference::WorkBuffers),
// each filled from `seed` so that leftovers of earlier frames differ between
// buffers and between runs.
struct Buffers {
  std::vector<std::uint8_t> gray, smooth, edges, scratch, trace;
  Buffers(int width, int height, std::uint64_t seed) {
    render::Random random(seed);
    for (auto *b : {&gray, &smooth, &edges, &scratch, &trace}) {
      b->resize(bytesOf(width, height));
      for (auto &v : *b) v = static_cast<std::uint8_t>(random.next());
    }
  }
  WorkBuffers work() {
    return {gray.data(), smooth.data(), edges.data(), scratch.data(), trace.data()};
  }
};

// A plane filled from `seed`, as leftovers of earlier frames.
std::vector<std::uint8_t> leftoverPlane(int width, int height, std::uint64_t seed) {
  render::Random random(seed);
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height));
  for (auto &v : plane) v = static_cast<std::uint8_t>(random.next());
  return plane;
}

// What the chain reads of the stages' smoothing buffer: byte 0, whose frame
// no stage writes.
std::vector<std::uint8_t> smoothPlaneOf(const Buffers &buffers, int width, int height) {
  return test::byteZeroOf(buffers.smooth.data(), width, height);
}

// The frame of `smooth` that no stage writes: random, as an allocator might
// leave it, so that the test sees the fast chain read it like the reference.
void scrambleSmoothFrame(std::vector<std::uint8_t> &smooth, int width, int height,
                         std::uint64_t seed, int levels) {
  render::Random random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= 2 && x <= width - 3 && y >= 2 && y <= height - 3) continue;
      const auto v = static_cast<std::uint8_t>(random.next() % static_cast<unsigned>(levels));
      for (std::size_t c = 0; c < 3; ++c) smooth[pixelOffset(x, y, width) + c] = v;
    }
  }
}

struct Variant {
  const char *name;
  RowKernels kernels;
};

const Variant variants[] = {
    {"portable", RowKernels::portable}, {"sse2", RowKernels::sse2}, {"avx2", RowKernels::avx2}};

using test::everySeed;

// Seeds of an earlier frame, in the corners, where no closed edge map has a
// pixel; the chain must forget them.
void markLeftovers(SeedColumns &seeds, int width, int height) {
  seeds.reset(width, height);
  for (const auto &[x, y] : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                             std::pair{width - 1, height - 1}})
    seeds.set(x, y);
}

// Runs the reference and each fused variant on the same frame, the chain
// reading the smoothing frame the stages leave, and compares the trace buffer
// with the closed edge map (byte 0 of the stages' buffer, border included)
// and with the contour search's copy of it, and the seeds made from it.
void expectSameEdges(const std::uint8_t *image, int width, int height, std::uint64_t seed,
                     int frameLevels, const std::string &what) {
  Buffers reference(width, height, seed);
  scrambleSmoothFrame(reference.smooth, width, height, seed + 1, frameLevels);
  const std::vector<std::uint8_t> smoothFrame = smoothPlaneOf(reference, width, height);
  ostrel::reference::runFilters(image, reference.work(), width, height);
  const std::vector<std::uint8_t> closed = test::byteZeroOf(reference.edges.data(), width, height);
  // The trace buffer and seeds the contour search would make from that map.
  std::vector<std::uint8_t> copied = leftoverPlane(width, height, seed + 2);
  PointList seeds;
  reference::copyWithBorder(reference.edges.data(), copied.data(), width, height, seeds);
  const ImageView frame = packedRgbView(image, width, height);
  for (const Variant &v : variants) {
    if (!rowKernelsAvailable(v.kernels)) continue;
    std::vector<std::uint8_t> trace = leftoverPlane(width, height, seed + 3);
    FilterRows rows;
    ScanSeeds scan;
    markLeftovers(scan.inScanOrder, width, height);
    runFusedFiltersIntoTrace(frame, smoothFrame.data(), trace.data(), rows, scan, v.kernels);
    ASSERT_EQ(trace, closed) << v.name << " map, " << what;
    ASSERT_EQ(trace, copied) << v.name << " into trace, " << what;
    ASSERT_EQ(everySeed(scan.inScanOrder), seeds) << v.name << " into trace, " << what;
    ASSERT_EQ(scan.count, seeds.size()) << v.name << " into trace, " << what;
  }
}

// Frame contents that reach every branch: pure noise (all gradient
// directions), flat patches with steps (equal magnitudes, weak edges next to
// bright and dark sides), saturated areas (the largest sums), grey pixels
// (where the grey conversion's double arithmetic decides).
render::Frame generatedFrame(int width, int height, std::uint64_t seed) {
  render::Random random(seed);
  render::Frame f(width, height);
  const int kind = static_cast<int>(seed % 4);
  const int cell = 1 + static_cast<int>(random.next() % 9);
  std::uint8_t level = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto any = [&] { return static_cast<std::uint8_t>(random.next()); };
      render::Rgb c;
      switch (kind) {
        case 0:
          c = {any(), any(), any()};
          break;
        case 1: {
          const unsigned block = static_cast<unsigned>((x / cell) * 7 + (y / cell) * 13);
          level = static_cast<std::uint8_t>((block * 37u + seed) % 256u);
          c = render::grey(level);
          break;
        }
        case 2: {
          const bool bright = ((x / cell) + (y / cell)) % 2 == 0;
          c = bright ? render::Rgb{255, 255, 255}
                     : render::Rgb{static_cast<std::uint8_t>(235 + any() % 21),
                                   static_cast<std::uint8_t>(235 + any() % 21), 255};
          break;
        }
        default:
          c = render::grey(any());
          break;
      }
      f.set(x, y, c);
    }
  }
  return f;
}

TEST(FusedFilters, MatchReferenceOnGeneratedFramesOfManySizes) {
  std::uint64_t seed = 1;
  for (int height : {1, 2, 5, 6, 7, 8, 9, 13, 24}) {
    for (int width :
         {1, 3, 6, 7, 8, 15, 16, 17, 19, 20, 21, 22, 23, 31, 37, 40, 53, 64, 65, 67, 128, 129}) {
      for (int round = 0; round < 4; ++round, ++seed) {
        const render::Frame f = generatedFrame(width, height, seed);
        expectSameEdges(
            f.data(), width, height, seed, round % 2 ? 256 : 1,
            std::to_string(width) + "x" + std::to_string(height) + " seed " + std::to_string(seed));
      }
    }
  }
}

TEST(FusedFilters, MatchReferenceOnRandomSizes) {
  render::Random random(99);
  for (int i = 0; i < 60; ++i) {
    const int width = 7 + static_cast<int>(random.next() % 150);
    const int height = 7 + static_cast<int>(random.next() % 60);
    const render::Frame f = generatedFrame(width, height, 1000 + static_cast<std::uint64_t>(i));
    expectSameEdges(f.data(), width, height, 500 + static_cast<std::uint64_t>(i), 256,
                    std::to_string(width) + "x" + std::to_string(height));
  }
}

TEST(FusedFilters, MatchReferenceOnRenderedMarkers) {
  render::Random random(5);
  for (int i = 0; i < 8; ++i) {
    render::MarkerParams p;
    p.width = 97 + static_cast<int>(random.next() % 80);
    p.height = 71 + static_cast<int>(random.next() % 60);
    p.centerX = p.width * random.uniform(0.35, 0.65);
    p.centerY = p.height * random.uniform(0.35, 0.65);
    p.size = p.height * random.uniform(0.3, 0.6);
    p.rotationDeg = random.uniform(-45, 45);
    p.tiltX = random.uniform(-0.2, 0.2);
    p.background.kind = i % 2 ? render::BackgroundKind::texture : render::BackgroundKind::clutter;
    p.effects.blurSigma = random.uniform(0, 1.5);
    p.effects.noiseSigma = random.uniform(0, 4);
    p.supersample = 2;
    const render::Frame f = render::renderMarker(p).frame;
    expectSameEdges(f.data(), f.width, f.height, 77 + static_cast<std::uint64_t>(i), 1,
                    "marker " + std::to_string(i));
  }
}

bool sameShapes(const ShapeList &a, const ShapeList &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Shape &x = a[i], &y = b[i];
    if (x.points != y.points || x.perimeter != y.perimeter || x.area != y.area ||
        x.centerX != y.centerX || x.centerY != y.centerY || x.isQuad != y.isQuad ||
        x.name != y.name || x.reversed != y.reversed)
      return false;
  }
  return true;
}

// Frame `index` of a sequence that mixes rendered markers with a generated
// frame every fifth frame (busy ones among them), so that sparse and busy
// maps follow each other.
render::Frame frameOfSequence(int index, int width, int height, render::Random &random) {
  if (index % 5 == 4) return generatedFrame(width, height, 300 + static_cast<std::uint64_t>(index));
  render::MarkerParams p;
  p.width = width;
  p.height = height;
  p.centerX = width * random.uniform(0.4, 0.6);
  p.centerY = height * random.uniform(0.4, 0.6);
  p.size = height * random.uniform(0.4, 0.7);
  p.rotationDeg = random.uniform(-40, 40);
  p.background.kind = index % 2 ? render::BackgroundKind::texture : render::BackgroundKind::clutter;
  p.effects.blurSigma = random.uniform(0.5, 1.5);
  p.effects.noiseSigma = random.uniform(0, 3);
  p.supersample = 2;
  return render::renderMarker(p).frame;
}

constexpr int sequenceFrames = 24;

// What a sequence of frames runs through, kept from frame to frame as the
// library keeps it: the stages' buffers and the trace buffer that the
// library's search makes of their map (`expected`), and the fused chain's
// trace buffer, rows and seeds and the searches' lists; the trace buffers
// start clear, as a new one is.
struct SequenceRun {
  static constexpr int width = 160, height = 120;
  static constexpr std::size_t pixels = std::size_t{width} * height;
  Buffers reference{width, height, 1};
  std::vector<std::uint8_t> smoothFrame;
  std::vector<std::uint8_t> expected = std::vector<std::uint8_t>(pixels, 0);
  std::vector<std::uint8_t> trace = std::vector<std::uint8_t>(pixels, 0);
  FilterRows rows;
  ScanSeeds seeds;
  ContourWorkspace ws;
  CornerScratch corners;
  render::Random random{8};
  SequenceRun() {
    scrambleSmoothFrame(reference.smooth, width, height, 2, 1);
    smoothFrame = smoothPlaneOf(reference, width, height);
  }
};

bool isBusy(const ScanSeeds &seeds, int width, int height) {
  return seeds.count >= static_cast<std::size_t>(width * height / 8);
}

// Frame after frame with the same buffers, as the library runs them: the
// fused chain clears only what the last frame's searches could have left in
// the trace buffer, so the buffer after the searches, and the shapes, must
// match the straightforward stages every time.
TEST(FusedFilters, TraceAndShapesMatchReferenceFrameAfterFrame) {
  SequenceRun run;
  const int width = SequenceRun::width, height = SequenceRun::height;
  int withMarker = 0;
  int busy = 0;
  ShapeList found;  // kept, as the library keeps it, so that its shapes become spares
  for (int frame = 0; frame < sequenceFrames; ++frame) {
    const render::Frame f = frameOfSequence(frame, width, height, run.random);
    ShapeList expected;
    recycleShapes(run.ws, found);
    ostrel::reference::runFilters(f.data(), run.reference.work(), width, height);
    reference::searchEdgeMap(run.reference.edges.data(), run.expected.data(), expected, width,
                             height);
    runFusedFiltersIntoTrace(packedRgbView(f.data(), width, height), run.smoothFrame.data(),
                             run.trace.data(), run.rows, run.seeds);
    findShapesInTrace(run.trace.data(), run.seeds.inScanOrder, found, width, run.ws,
                      ShapeMeasure{&run.corners});
    ASSERT_EQ(run.trace, run.expected) << "frame " << frame;
    ASSERT_TRUE(sameShapes(found, expected)) << "frame " << frame;
    if (expected.size() >= 2) ++withMarker;
    if (isBusy(run.seeds, width, height)) ++busy;
  }
  // Most frames hold a marker, so the searches did accept shapes and leave
  // marks behind.
  EXPECT_GE(withMarker, 10);
  // Some frames were busy enough that the next frame cleared the whole
  // buffer, and sparse frames followed them.
  EXPECT_GE(busy, 2);
}

// The same sequence with the searches stopped after two shapes, as
// findPattern stops them: they leave the marks of the searches not run and
// the pixels no search reached, which the next frame must clear, whether the
// last map was sparse (pixel by pixel) or busy (the whole buffer). Right
// after the chain, the trace buffer and the seeds must be the fresh copy of
// the reference map every time.
TEST(FusedFilters, TraceIsFreshFrameAfterFrameWhenSearchesStopEarly) {
  SequenceRun run;
  const int width = SequenceRun::width, height = SequenceRun::height;
  int busyThenSparse = 0;
  bool lastBusy = false;
  ShapeList found;
  for (int frame = 0; frame < sequenceFrames; ++frame) {
    const render::Frame f = frameOfSequence(frame, width, height, run.random);
    ostrel::reference::runFilters(f.data(), run.reference.work(), width, height);
    ShapeList expected;
    reference::searchEdgeMap(run.reference.edges.data(), run.expected.data(), expected, width,
                             height);
    PointList expectedSeeds;
    reference::copyWithBorder(run.reference.edges.data(), run.expected.data(), width, height,
                              expectedSeeds);
    recycleShapes(run.ws, found);
    runFusedFiltersIntoTrace(packedRgbView(f.data(), width, height), run.smoothFrame.data(),
                             run.trace.data(), run.rows, run.seeds);
    ASSERT_EQ(run.trace, run.expected) << "frame " << frame;
    ASSERT_EQ(everySeed(run.seeds.inScanOrder), expectedSeeds) << "frame " << frame;
    findShapesInTrace(run.trace.data(), run.seeds.inScanOrder, found, width, run.ws,
                      ShapeMeasure{&run.corners}, 2);
    expected.resize(std::min<std::size_t>(expected.size(), 2));
    ASSERT_TRUE(sameShapes(found, expected)) << "frame " << frame;
    const bool busy = isBusy(run.seeds, width, height);
    if (lastBusy && !busy) ++busyThenSparse;
    lastBusy = busy;
  }
  EXPECT_GE(busyThenSparse, 2);
}

// The frames that make the detector work hardest (dense edges, one-pixel
// patterns, nesting), at a common size and an odd one.
TEST(FusedFilters, MatchReferenceOnStressFrames) {
  for (const stress::StressCase &c : stress::stressCases()) {
    for (const auto &[width, height] : {std::pair{640, 480}, std::pair{173, 97}}) {
      const test::Image frame = c.make(width, height);
      expectSameEdges(frame.data(), width, height, 11, 1,
                      c.name + " " + std::to_string(width) + "x" + std::to_string(height));
    }
  }
}

struct BenchmarkFrames {
  std::size_t family;
  std::size_t size;
};

class OnBenchmarkFrames : public ::testing::TestWithParam<BenchmarkFrames> {};

// The smallest size on every build; the larger ones find nothing new (the
// generated frames of many sizes and the stress frames cover the chain's
// cases) and run with the slower checks.
TEST_P(OnBenchmarkFrames, FusedFiltersMatchReference) {
  if (GetParam().size > 0 && !test::largeFramesWanted()) GTEST_SKIP() << test::largeFramesSkipped;
  const bench::FrameFamily &family = bench::frameFamilies()[GetParam().family];
  const bench::FrameSize size = bench::frameSizes[GetParam().size];
  int index = 0;
  for (const render::Frame &f : bench::framesOf(family, size.width, size.height)) {
    expectSameEdges(f.data(), f.width, f.height, 3, 1,
                    std::string(family.name) + " " + std::to_string(f.width) + "x" +
                        std::to_string(f.height) + " #" + std::to_string(index++));
  }
}

std::vector<BenchmarkFrames> everyBenchmarkFrameSet() {
  std::vector<BenchmarkFrames> sets;
  for (std::size_t f = 0; f < bench::frameFamilies().size(); ++f) {
    for (std::size_t s = 0; s < std::size(bench::frameSizes); ++s) sets.push_back({f, s});
  }
  return sets;
}

INSTANTIATE_TEST_SUITE_P(All, OnBenchmarkFrames, ::testing::ValuesIn(everyBenchmarkFrameSet()),
                         [](const auto &info) {
                           const bench::FrameSize size = bench::frameSizes[info.param.size];
                           return std::string(bench::frameFamilies()[info.param.family].name) +
                                  "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

}  // namespace
}  // namespace ostrel
