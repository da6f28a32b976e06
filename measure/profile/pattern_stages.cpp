/*
 * Times findPattern's work on one frame in two staged forms, then the whole call, and compares the
 * three answers. The library form runs the fused filters into a trace buffer that the search then
 * walks. The reference form passes the picture through one buffer after another, each stage
 * reading what an earlier one wrote. Both forms run under the fixed float modes, and both end in
 * the same pairing and corner report, so their answers can be compared number by number.
 */
#include "pattern_stages.h"

#include <array>
#include <cstdint>

#include "api/pattern_workspace.h"
#include "api/pipeline.h"
#include "contour/contour_workspace.h"
#include "core/float_environment.h"
#include "core/image_view.h"
#include "core/records.h"
#include "filters/filter_chain.h"
#include "marker/orientation.h"
#include "ostrel/detector.h"
#include "reference/closing.h"
#include "reference/edge_detector.h"
#include "reference/edge_map_search.h"
#include "reference/gaussian_smooth.h"
#include "reference/grey_conversion.h"
#include "shape/measure_shape.h"

namespace ostrel::profile {

namespace {

// Starts as all zeros, and the comparison covers the found value and all the coordinates, so two
// runs without a marker compare equal as long as they leave the arrays alone.
struct Answer {
  int found = 0;
  std::array<std::int32_t, 8> x{}, y{};
  bool operator==(const Answer &) const = default;
};

constexpr std::size_t reportedShapes = 2;

// The library's own order: the fused chain into the trace buffer, then the
// searches (ending once two shapes are found) and the pairing.
std::vector<StageTime> libraryStages(const ImageView &view, int runs, Answer &answer) {
  PatternWorkspace ws;
  reserveFrames(ws, view.width, view.height);
  // Fills the trace buffer and the seeds that search reads, so it has to run before every search.
  auto filters = [&] {
    runFusedFiltersIntoTrace(view, nullptr, ws.trace.data(), ws.filterRows, ws.seeds);
  };
  auto search = [&] {
    recycleShapes(ws.contour, ws.shapes);
    findShapesInTrace(ws.trace.data(), ws.seeds.inScanOrder, ws.shapes, view.width, ws.contour,
                      ShapeMeasure{&ws.corners}, reportedShapes);
    pairShapes(ws.shapes, view, ws.matched);
  };
  filters();
  search();  // warm: every list grown
  std::vector<StageTime> stages;
  stages.push_back({"fused filters", bestMilliseconds(runs, filters)});
  // The search lowers the marks of the trace buffer it walks: each run
  // gets the chain's map afresh.
  stages.push_back({"search and pairing", bestMilliseconds(runs, search, filters)});
  // Reads the shapes left by the last timed search, which had a fresh map from filters like the
  // runs before it.
  answer.found = reportCorners(ws.shapes, answer.x.data(), answer.y.data());
  return stages;
}

// The straightforward stages, each a full pass over 3-byte working buffers
// (zero-filled like the library's, so the frames no stage writes agree).
std::vector<StageTime> referenceStages(const imageio::RgbImage &frame, int runs, Answer &answer) {
  const int w = frame.width, h = frame.height;
  // Widened before multiplying, so the product is not formed in int. A frame of 640x480 needs
  // 921600 bytes.
  const std::size_t bytes = static_cast<std::size_t>(w) * h * 3;
  std::vector<std::uint8_t> gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), trace(bytes);
  const std::uint8_t *image = frame.pixels.data();
  std::vector<StageTime> stages;
  // Runs a stage several times in a row, so a stage must not spoil its own input or build on its
  // last result.
  auto time = [&](const char *stage, const std::function<void()> &work) {
    stages.push_back({stage, bestMilliseconds(runs, work)});
  };
  time("toGray", [&] { reference::toGray(image, gray.data(), w, h); });
  time("gaussianSmooth", [&] { reference::gaussianSmooth(gray.data(), smooth.data(), w, h); });
  time("detectEdges",
       [&] { reference::detectEdges(smooth.data(), edges.data(), scratch.data(), w, h); });
  time("dilate", [&] { reference::dilate(edges.data(), scratch.data(), w, h); });
  // Writes back into edges, which from here on holds the closed map that the shape search reads.
  // Its input, scratch, stays as dilate left it, so repeated runs agree.
  time("erode", [&] { reference::erode(scratch.data(), edges.data(), w, h); });
  ShapeList shapes;
  time("findShapes", [&] {
    shapes.clear();
    reference::searchEdgeMap(edges.data(), trace.data(), shapes, w, h);
  });
  ShapeList paired;
  PointList matched;
  time("pairShapes", [&] {
    // Pairing works on a fresh copy in each run, so the found shapes stay as they were; the
    // copying is part of the time measured.
    paired = shapes;
    pairShapes(paired, packedRgbView(image, w, h), matched);
  });
  answer.found = reportCorners(paired, answer.x.data(), answer.y.data());
  return stages;
}

}  // namespace

PatternProfile profilePattern(const imageio::RgbImage &frame, int runs) {
  PatternProfile out;
  const ImageView view = packedRgbView(frame.pixels.data(), frame.width, frame.height);
  Answer fused, plain;
  {
    const FloatEnvironmentScope fixedModes;  // as findPattern runs
    out.library = libraryStages(view, runs, fused);
    out.reference = referenceStages(frame, runs, plain);
  }

  ostrel_detector *detector = ostrel_detector_create();
  const ostrel_image image{frame.pixels.data(), frame.width, frame.height, frame.width * 3,
                           OSTREL_RGB8};
  Answer call;
  call.found = ostrel_find_pattern(detector, &image, call.x.data(), call.y.data());
  // The timed calls write to arrays of their own, which leaves the answer kept for the comparison
  // untouched.
  std::array<std::int32_t, 8> x{}, y{};
  out.library.push_back({"findPattern", bestMilliseconds(runs, [&] {
                           ostrel_find_pattern(detector, &image, x.data(), y.data());
                         })});
  ostrel_detector_destroy(detector);
  out.found = call.found == 1;
  // Without an answer the corners stay zero in all three.
  if (fused != call) out.mismatch = "the library's stages found other corners than findPattern";
  // If both forms disagree with the call, this message replaces the one before.
  if (plain != call)
    out.mismatch = "the straightforward stages found other corners than findPattern";
  return out;
}

}  // namespace ostrel::profile
