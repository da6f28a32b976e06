// The slowest frames known for findPattern, beside a realistic frame of the
// same size. Every stress benchmark also times the realistic frame in the same
// run and reports the ratio as the counter `x_realistic`; the promise is that
// no frame of a given size costs more than 10 times a realistic one.
//
//   build/bench/worst_case_bench [--benchmark_filter=...]
//   OSTREL_WORST_CASE_SIZE=1280x720 build/bench/worst_case_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ostrel/ostrel.h"
#include "render.h"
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

// A marker as a camera sees it: turned, slightly tilted, on a cluttered
// background, with blur and sensor noise.
std::vector<std::uint8_t> realisticFrame(Size s) {
  ostrel::render::MarkerParams p;
  p.width = s.width, p.height = s.height;
  p.centerX = s.width * 0.55, p.centerY = s.height * 0.45;
  p.size = s.height * 0.4;
  p.rotationDeg = 17;
  p.tiltX = 0.1;
  p.dotRadius = p.size / 20;
  p.background.kind = ostrel::render::BackgroundKind::clutter;
  p.background.count = 16;
  p.effects.blurSigma = 0.7;
  p.effects.noiseSigma = 3;
  p.effects.lightGradient = 0.2;
  return ostrel::render::renderMarker(p).frame.pixels;
}

double secondsPerFrame(const std::vector<std::uint8_t> &rgb, Size s, int frames) {
  std::array<std::int32_t, 8> x{}, y{};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i)
    benchmark::DoNotOptimize(findPattern(x.data(), y.data(), rgb.data(), s.width, s.height));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void runFrames(benchmark::State &state, const std::vector<std::uint8_t> &rgb, Size s,
               const std::vector<std::uint8_t> *realistic) {
  initOstrel(s.width, s.height);
  std::array<std::int32_t, 8> x{}, y{};
  std::int32_t found = 0;
  long frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    found = findPattern(x.data(), y.data(), rgb.data(), s.width, s.height);
    benchmark::DoNotOptimize(found);
    ++frames;
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  if (realistic != nullptr) {
    // The reference, timed right after and for about as long.
    const double reference = secondsPerFrame(*realistic, s, 8);
    const int repeats = static_cast<int>(std::clamp(frames * perFrame / reference, 8.0, 2000.0));
    state.counters["x_realistic"] = perFrame / secondsPerFrame(*realistic, s, repeats);
  }
  state.counters["found"] = found;
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(s.width) * s.height * frames / 1e6, benchmark::Counter::kIsRate);
  finishOstrel();
}

}  // namespace

int main(int argc, char **argv) {
  const Size s = benchSize();
  static const std::vector<std::uint8_t> realistic = realisticFrame(s);
  const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
  benchmark::RegisterBenchmark(("WorstCase/realistic_marker/" + size).c_str(),
                               [s](benchmark::State &st) { runFrames(st, realistic, s, nullptr); })
      ->Unit(benchmark::kMillisecond);
  static std::vector<std::vector<std::uint8_t>> frames;
  const auto cases = ostrel::stress::stressCases();
  frames.reserve(cases.size());
  for (const auto &c : cases) {
    frames.push_back(c.make(s.width, s.height).bytes);
    const std::vector<std::uint8_t> *rgb = &frames.back();
    benchmark::RegisterBenchmark(
        ("WorstCase/" + c.name + "/" + size).c_str(),
        [s, rgb](benchmark::State &st) { runFrames(st, *rgb, s, &realistic); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
