// The quadrilateral test alone, on the loops that measurement hands it in a
// detection on a few hostile frames and on the realistic ones: the exact walk
// (the correctly rounded arc cosine at every point), the quick walk, and
// isQuadrilateral, which takes the quick verdict and falls back on the exact
// walk. Every benchmark runs the same loops; `loops` and `points` count
// them, `per_loop` is the time per loop, `undecided` the share the quick walk leaves to the exact
// one.
//
//   build/bench/quadrilateral_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "reference/shape_measure.h"
#include "shape/measure_shape.h"
#include "shape/quadrilateral.h"
#include "support/bench_frames.h"
#include "support/stress_frames.h"

namespace {

using ostrel::QuickVerdict;
using ostrel::Shape;

// The loops that measurement hands to the quadrilateral test in one
// detection on `frame`: those that pass the size thresholds, with the
// perimeter measurement gave them.
void collectLoops(const std::uint8_t *frame, int width, int height, std::vector<Shape> &loops) {
  const std::size_t bytes =
      static_cast<std::size_t>(width) * height * ostrel::reference::bytesPerPixel;
  std::array<std::vector<std::uint8_t>, 5> storage;
  for (auto &b : storage) b.assign(bytes, 0);
  const ostrel::reference::WorkBuffers buffers{storage[0].data(), storage[1].data(),
                                               storage[2].data(), storage[3].data(),
                                               storage[4].data()};
  ostrel::reference::runFilters(frame, buffers, width, height);
  ostrel::ShapeList shapes;
  auto record = [&loops](Shape &shape) {
    Shape loop = shape;
    const bool accepted = ostrel::reference::measureShape(shape);
    if (shape.points.size() >= 3 && shape.perimeter >= ostrel::minimumPerimeter &&
        shape.area >= ostrel::minimumArea) {
      loop.perimeter = shape.perimeter;
      loops.push_back(loop);
    }
    return accepted;
  };
  ostrel::reference::searchEdgeMap(buffers.edges, buffers.trace, shapes, width, height, record);
}

template <typename Test>
void runLoops(benchmark::State &state, const std::vector<Shape> &loops, Test test) {
  std::vector<Shape> work = loops;
  long passed = 0;
  for (auto _ : state)
    for (Shape &s : work) passed += test(s) ? 1 : 0;
  benchmark::DoNotOptimize(passed);
  std::size_t points = 0, undecided = 0;
  for (const Shape &s : loops) {
    points += s.points.size();
    if (ostrel::quickQuadrilateralTest(s).verdict == QuickVerdict::undecided) ++undecided;
  }
  state.counters["loops"] = static_cast<double>(loops.size());
  state.counters["points"] = static_cast<double>(points);
  state.counters["undecided"] = static_cast<double>(undecided) / static_cast<double>(loops.size());
  state.counters["per_loop"] = benchmark::Counter(
      static_cast<double>(loops.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void registerSet(const std::string &name, const std::vector<Shape> &loops) {
  const auto *set = new std::vector<Shape>(loops);
  benchmark::RegisterBenchmark(("exact/" + name).c_str(), [set](benchmark::State &st) {
    runLoops(st, *set, [](Shape &s) { return ostrel::exactQuadrilateralTest(s); });
  });
  benchmark::RegisterBenchmark(("quick/" + name).c_str(), [set](benchmark::State &st) {
    runLoops(st, *set, [](Shape &s) {
      return ostrel::quickQuadrilateralTest(s).verdict == QuickVerdict::passes;
    });
  });
  benchmark::RegisterBenchmark(("isQuadrilateral/" + name).c_str(), [set](benchmark::State &st) {
    runLoops(st, *set, [](Shape &s) { return ostrel::isQuadrilateral(s); });
  });
}

}  // namespace

int main(int argc, char **argv) {
  constexpr int width = 640, height = 480;
  std::vector<Shape> realistic;
  for (const auto &f : ostrel::bench::realisticFrames(width, height))
    collectLoops(f.pixels.data(), width, height, realistic);
  registerSet("realistic", realistic);
  for (const auto &c : ostrel::stress::stressCases()) {
    if (c.name != "checkerboard_5" && c.name != "colour_noise" && c.name != "random_blobs")
      continue;
    std::vector<Shape> loops;
    collectLoops(c.make(width, height).data(), width, height, loops);
    registerSet(c.name, loops);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
