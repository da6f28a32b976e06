// The slowest frames known for findPattern, beside the realistic frames of the
// same size that the other benchmarks time. Every stress benchmark also times
// the realistic frames in the same run and reports the ratio to their mean as
// the counter `x_realistic`. The aim is that no frame of a given size costs
// more than 10 times a realistic one; frames whose closed edge map is almost
// entirely set still cost several times that (README, Reliability).
//
//   build/bench/worst_case_bench [--benchmark_filter=...]
//   OSTREL_WORST_CASE_SIZE=1920x1080 build/bench/worst_case_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ostrel/detector.h"
#include "ostrel/ostrel.h"
#include "support/bench_frames.h"
#include "support/stress_frames.h"

namespace {

struct Size {
  int width = 640, height = 480;
};

Size benchSize() {
  Size s;
  if (const char *env = std::getenv("OSTREL_WORST_CASE_SIZE"))
    if (std::sscanf(env, "%dx%d", &s.width, &s.height) != 2) s = Size{};
  return s;
}

using Frame = std::vector<std::uint8_t>;

// Mean time of one frame over `rounds` passes through `frames`.
double secondsPerFrame(const std::vector<const Frame *> &frames, Size s, int rounds) {
  std::array<std::int32_t, 8> x{}, y{};
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const Frame *f : frames)
      benchmark::DoNotOptimize(findPattern(x.data(), y.data(), f->data(), s.width, s.height));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
         (rounds * static_cast<double>(frames.size()));
}

// Times `frames` in turn; with a reference set, also times it right after,
// for about as long, and reports the ratio.
void runFrames(benchmark::State &state, const std::vector<const Frame *> &frames, Size s,
               const std::vector<const Frame *> *reference) {
  initOstrel(s.width, s.height);
  std::array<std::int32_t, 8> x{}, y{};
  long found = 0, calls = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const Frame &f = *frames[static_cast<std::size_t>(calls) % frames.size()];
    found += findPattern(x.data(), y.data(), f.data(), s.width, s.height);
    ++calls;
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
  if (reference != nullptr) {
    const double guess = secondsPerFrame(*reference, s, 2);
    const int rounds = static_cast<int>(std::clamp(
        calls * perFrame / (guess * static_cast<double>(reference->size())), 3.0, 500.0));
    state.counters["x_realistic"] = perFrame / secondsPerFrame(*reference, s, rounds);
  }
  state.counters["found"] = static_cast<double>(found) / calls;
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(s.width) * s.height * calls / 1e6, benchmark::Counter::kIsRate);
  finishOstrel();
}

// ostrel_detect on `frames` in turn with the default options: time per frame,
// the most work units one frame spent, and how many frames ran out of budget.
void runDetect(benchmark::State &state, const std::vector<const Frame *> &frames, Size s) {
  ostrel_detector *detector = ostrel_detector_create();
  ostrel_marker markers[8];
  ostrel_detect_report report{};
  long calls = 0, spent = 0, found = 0;
  std::int64_t mostWork = 0;
  for (auto _ : state) {
    const Frame &f = *frames[static_cast<std::size_t>(calls) % frames.size()];
    const ostrel_image image{f.data(), s.width, s.height, s.width * 3, OSTREL_RGB8};
    found += ostrel_detect(detector, &image, nullptr, markers, 8);
    ostrel_detector_report(detector, &report);
    spent += report.budget_spent;
    mostWork = std::max(mostWork, report.work);
    ++calls;
  }
  state.counters["found"] = static_cast<double>(found) / calls;
  state.counters["work"] = static_cast<double>(mostWork);
  state.counters["budget_spent"] = static_cast<double>(spent) / calls;
  ostrel_detector_destroy(detector);
}

}  // namespace

int main(int argc, char **argv) {
  const Size s = benchSize();
  const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);

  static std::vector<const Frame *> realistic;
  for (const auto &f : ostrel::bench::realisticFrames(s.width, s.height))
    realistic.push_back(new Frame(f.pixels));
  benchmark::RegisterBenchmark(("WorstCase/realistic/" + size).c_str(), [s](benchmark::State &st) {
    runFrames(st, realistic, s, nullptr);
  })->Unit(benchmark::kMillisecond);

  for (const auto &c : ostrel::stress::stressCases()) {
    const std::vector<const Frame *> frames{new Frame(c.make(s.width, s.height).bytes)};
    benchmark::RegisterBenchmark(
        ("WorstCase/" + c.name + "/" + size).c_str(),
        [s, frames](benchmark::State &st) { runFrames(st, frames, s, &realistic); })
        ->Unit(benchmark::kMillisecond);
  }
  // The trustworthy detection on the same frames.
  benchmark::RegisterBenchmark(("Detect/realistic/" + size).c_str(), [s](benchmark::State &st) {
    runDetect(st, realistic, s);
  })->Unit(benchmark::kMillisecond);
  for (const auto &c : ostrel::stress::stressCases()) {
    const std::vector<const Frame *> frames{new Frame(c.make(s.width, s.height).bytes)};
    benchmark::RegisterBenchmark(("Detect/" + c.name + "/" + size).c_str(),
                                 [s, frames](benchmark::State &st) { runDetect(st, frames, s); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
