/*
 * Runs the detection stages one at a time on buffers of its own and times each, then times one
 * whole call of the detector on the same frame. The stages hand their results on through the
 * shared buffers, so their order is fixed. Each stage is repeated for timing, so it must start
 * from the same input on every run.
 */
#include "stage_profile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "api/pipeline.h"
#include "core/float_environment.h"
#include "core/records.h"
#include "marker/orientation.h"
#include "reference/closing.h"
#include "reference/edge_detector.h"
#include "reference/edge_map_search.h"
#include "reference/gaussian_smooth.h"
#include "reference/grey_conversion.h"

namespace ostrel::detect {

namespace {

constexpr int runsPerStage = 5;
constexpr std::size_t cornersPerShape = 4;

using Clock = std::chrono::steady_clock;

// Keeps the shortest run, the one least disturbed by other work on the machine. The first run sets
// `best` outright, since its initial 0 would win every comparison.
double millisecondsOf(const std::function<void()> &work) {
  double best = 0;
  for (int run = 0; run < runsPerStage; ++run) {
    const Clock::time_point start = Clock::now();
    work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    best = run == 0 ? ms : std::min(best, ms);
  }
  return best;
}

std::optional<Corners> cornersOf(const ShapeList &shapes) {
  Corners c;
  if (reportCorners(shapes, c.x.data(), c.y.data()) == 0) return std::nullopt;
  return c;
}

}  // namespace

// Zero-filled like the library's, so that the frames no stage writes hold
// the same content.
struct StageProfiler::Buffers {
  int width = 0, height = 0;
  std::vector<std::uint8_t> gray, smooth, edges, scratch, trace;

  void prepare(int w, int h) {
    // Frames of an unchanged size reuse the buffers with their old contents; only a new size
    // allocates and zeroes them.
    if (w == width && h == height) return;
    // The cast comes first so that the whole product is computed as size_t. A 640 by 480 frame
    // takes 921600 bytes per buffer.
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
    for (auto *b : {&gray, &smooth, &edges, &scratch, &trace}) b->assign(bytes, 0);
    width = w, height = h;
  }
};

StageProfiler::StageProfiler() : buffers_(std::make_unique<Buffers>()) {}
// Defined here because unique_ptr needs the complete Buffers type to delete it.
StageProfiler::~StageProfiler() = default;

StageProfile StageProfiler::profile(const imageio::RgbImage &frame, MarkerDetector &detector) {
  Buffers &b = *buffers_;
  b.prepare(frame.width, frame.height);
  const int w = frame.width, h = frame.height;
  const std::uint8_t *image = frame.pixels.data();
  StageProfile out;
  // Has to be a named object: it lasts until the function returns and so covers every timed call,
  // while a temporary would end at once.
  const FloatEnvironmentScope fixedModes;
  auto time = [&](const char *stage, const std::function<void()> &work) {
    out.stages.push_back({stage, millisecondsOf(work)});
  };
  time("toGray", [&] { reference::toGray(image, b.gray.data(), w, h); });
  time("gaussianSmooth", [&] { reference::gaussianSmooth(b.gray.data(), b.smooth.data(), w, h); });
  time("detectEdges",
       [&] { reference::detectEdges(b.smooth.data(), b.edges.data(), b.scratch.data(), w, h); });
  // The closing goes from the edge map to scratch and, with erode, back again, so findShapes reads
  // the closed map from `edges`.
  time("dilate", [&] { reference::dilate(b.edges.data(), b.scratch.data(), w, h); });
  time("erode", [&] { reference::erode(b.scratch.data(), b.edges.data(), w, h); });
  ShapeList shapes;
  time("findShapes", [&] {
    // Without this the shapes of earlier timing runs could still be in the list.
    shapes.clear();
    reference::searchEdgeMap(b.edges.data(), b.trace.data(), shapes, w, h);
  });
  ShapeList paired;
  time("pairShapes", [&] {
    // pairShapes changes the list it is given, so each run takes a fresh copy. The time of the
    // copy counts towards this stage.
    paired = shapes;
    pairShapes(paired, image, w, h);
  });
  out.corners = cornersOf(paired);
  // The library's own call, with its faster filter chain; the detector is
  // already set up for this size, so this is one warm frame.
  time("findPattern", [&] { detector.detect(frame); });
  return out;
}

}  // namespace ostrel::detect
