// Cost of the contour search on ordinary and hostile 640 x 480 edge maps,
// the library's search beside the plain one (whole path copies, stack
// scans), and of a whole detection on noise and on a rendered marker.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

#include "ostrel/ostrel.h"
#include "reference/contour_search.h"
#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "reference/shape_measure.h"
#include "render.h"
#include "support/edge_maps.h"

namespace ostrel {
namespace {

using reference::measureShape;

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

// Renders the one marker frame used here: turned by 17 degrees, slightly tilted, on clutter, with
// noise and blur. Parameters not set here keep their defaults, the frame size among them, so
// callers read the size from the frame.
render::Frame markerFrame() {
  render::MarkerParams params;
  params.rotationDeg = 17.0;
  params.tiltX = 0.1;
  params.background.kind = render::BackgroundKind::clutter;
  params.effects.noiseSigma = 3.0;
  params.effects.blurSigma = 0.7;
  return render::renderMarker(params).frame;
}

// The closed edge map the pipeline hands to the search for `frame`.
test::Image edgesOf(const render::Frame &frame) {
  const int w = frame.width, h = frame.height;
  // `unused` fills the fifth buffer slot, which runFilters needs although only `edges` is
  // returned.
  test::Image gray(w, h), smooth(w, h), edges(w, h), scratch(w, h), unused(w, h);
  reference::runFilters(frame.data(),
                        {gray.data(), smooth.data(), edges.data(), scratch.data(), unused.data()},
                        w, h);
  return edges;
}

// Builds a map on the first request for its name and keeps it for the whole run. The benchmarks
// call this before their timing loops, so building is not timed. Adding to a std::map does not
// move its elements, so references handed out earlier stay valid.
const test::Image &edgeMap(const std::string &name) {
  static std::map<std::string, test::Image> maps;
  auto found = maps.find(name);
  if (found != maps.end()) return found->second;
  const int w = frameWidth, h = frameHeight;
  // A placeholder that each branch below replaces. A name matching no branch would keep this 1 x 1
  // map and cache it.
  test::Image map(1, 1);
  if (name == "marker")
    map = edgesOf(markerFrame());
  else if (name == "noiseFrame")
    map = edgesOf(render::noiseFrame(w, h, 5));
  else if (name == "noise10")
    map = test::noiseMap(w, h, 0.1, 1);
  else if (name == "noise30")
    map = test::noiseMap(w, h, 0.3, 2);
  else if (name == "noise50")
    map = test::noiseMap(w, h, 0.5, 3);
  else if (name == "checkerboard")
    map = test::checkerboardMap(w, h);
  else if (name == "rings")
    map = test::nestedRingMap(w, h, 3);
  else if (name == "spiral")
    map = test::spiralMap(w, h, 3);
  else if (name == "quads")
    map = test::quadMap(w, h, 40, 4);
  return maps.emplace(name, std::move(map)).first->second;
}

// Each name must match a branch in edgeMap. The strings are literals, so the pointers kept by the
// registered benchmarks stay valid.
const char *const mapNames[] = {"marker",       "noiseFrame", "noise10", "noise30", "noise50",
                                "checkerboard", "rings",      "spiral",  "quads"};

// Called after the timing loop, so the pixel count costs no measured time. Any nonzero pixel
// counts as an edge.
void countEdges(benchmark::State &state, const test::Image &map, std::size_t loops,
                std::size_t shapes) {
  std::size_t edgePixels = 0;
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) edgePixels += map.at(x, y) != 0;
  state.counters["edgePixels"] = static_cast<double>(edgePixels);
  state.counters["loops"] = static_cast<double>(loops);
  state.counters["shapes"] = static_cast<double>(shapes);
}

// Times the library's search. The callback counts each loop handed to measurement, then lets
// measureShape decide whether it is accepted.
void BM_FindShapes(benchmark::State &state, const char *name) {
  const test::Image &map = edgeMap(name);
  test::Plane trace(map.width, map.height);
  std::size_t loops = 0, shapes = 0;
  for (auto _ : state) {
    ShapeList found;
    // Reset in each iteration so that the counter reports the loops of one search, not a sum over
    // all iterations.
    loops = 0;
    reference::searchEdgeMap(map.data(), trace.data(), found, map.width, map.height, [&](Shape &s) {
      ++loops;
      return measureShape(s);
    });
    // `found` ends with the iteration, so its size is copied out for the counters.
    shapes = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  countEdges(state, map, loops, shapes);
}

// Runs on the same cached map as BM_FindShapes, so the two times for one name compare directly. It
// sets no counters.
void BM_FindShapesPlain(benchmark::State &state, const char *name) {
  const test::Image &map = edgeMap(name);
  test::Image trace(map.width, map.height);
  const reference::LoopMeasure measure = measureShape;
  for (auto _ : state) {
    ShapeList found;
    reference::findShapes(map.data(), trace.data(), found, map.width, map.height, measure);
    benchmark::DoNotOptimize(found.data());
  }
}

void BM_FindPattern(benchmark::State &state, bool marker) {
  const render::Frame frame =
      marker ? markerFrame() : render::noiseFrame(frameWidth, frameHeight, 5);
  // Set up with the frame's own size, before timing; finishOstrel follows the loop as its
  // counterpart.
  initOstrel(frame.width, frame.height);
  std::int32_t outX[8], outY[8];
  int found = 0;
  for (auto _ : state) {
    found = findPattern(outX, outY, frame.data(), frame.width, frame.height);
    benchmark::DoNotOptimize(found);
  }
  finishOstrel();
  // The result of the last iteration; every iteration sees the same frame.
  state.counters["found"] = found;
}

// Registers two searches for each of the nine maps and two whole detections, 20 benchmarks in all.
// No map is built here: that waits until a benchmark asks for it.
void registerAll() {
  for (const char *name : mapNames) {
    benchmark::RegisterBenchmark((std::string("FindShapes/") + name).c_str(), BM_FindShapes, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("FindShapesPlain/") + name).c_str(),
                                 BM_FindShapesPlain, name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("FindPattern/marker", BM_FindPattern, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FindPattern/noiseFrame", BM_FindPattern, false)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char **argv) {
  // Must come before RunSpecifiedBenchmarks, which runs only what is registered by then.
  ostrel::registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
