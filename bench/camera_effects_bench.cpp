// The hard families' camera, optics and print effects on whole frames: the
// cost per frame of each, at the sweep's 640 x 480 and at 3840 x 2160.
#include <benchmark/benchmark.h>

#include "camera_effects.h"
#include "lens_distortion.h"
#include "occluders.h"

namespace {

using namespace ostrel::render;

Image testImage(int width, int height) {
  Image image(width, height);
  Random random(5);
  for (float &v : image.values) v = static_cast<float>(random.uniform(20, 240));
  return image;
}

template <class Effect>
void run(benchmark::State &state, const Effect &effect) {
  const Image source =
      testImage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    Image image = source;
    state.ResumeTiming();
    effect(image);
    benchmark::DoNotOptimize(image.values.data());
  }
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Args({640, 480})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void PowerLaw(benchmark::State &s) {
  run(s, [](Image &i) { applyPowerLaw(i, 0.4); });
}
void SCurve(benchmark::State &s) {
  run(s, [](Image &i) { applySCurve(i, 1.0); });
}
void LocalToneMapping(benchmark::State &s) {
  run(s, [](Image &i) { applyLocalTone(i, {0.08 * i.width, 0.6}); });
}
void SensorNoiseShotAndRead(benchmark::State &s) {
  run(s, [](Image &i) { applySensorNoise(i, noiseWithSigmaAt(40, 6, 0.3, 1)); });
}
void Gain(benchmark::State &s) {
  run(s, [](Image &i) { applyGain(i, 4.0); });
}
void MotionBlur21(benchmark::State &s) {
  run(s, [](Image &i) { applyMotionBlur(i, 21, 33); });
}
void GaussianSigma5(benchmark::State &s) {
  run(s, [](Image &i) { applyGaussianBlur(i, 5); });
}
void DiscRadius5(benchmark::State &s) {
  run(s, [](Image &i) { applyDefocusDisc(i, 5); });
}
void Wobble4(benchmark::State &s) {
  run(s, [](Image &i) { applyWobble(i, {3.0, 2.6, 300, 0.4, 1.9}); });
}
void ToBytes(benchmark::State &s) {
  run(s, [](Image &i) { benchmark::DoNotOptimize(toFrame(i).pixels.data()); });
}

// The lens: building the undistortion grid for a frame (once per lens),
// then looking up every pixel's ideal point once (a scene drawer does so
// per sample): the default grid (step 8, within 1e-6 px by a Newton step
// after the interpolation) and a finer one that interpolates alone (step 2,
// within 1e-3 px).
template <int step>
void UndistortionGridBuild(benchmark::State &state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const LensModel lens{0.9 * w, 0.9 * w, (w - 1) / 2.0, (h - 1) / 2.0, -0.35, 0.08, 0, 0, 0};
  for (auto _ : state) {
    UndistortionGrid grid(lens, w, h, step, step == 8 ? 1e-6 : 1e-3);
    benchmark::DoNotOptimize(&grid);
  }
}
template <int step>
void UndistortionGridEveryPixel(benchmark::State &state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const LensModel lens{0.9 * w, 0.9 * w, (w - 1) / 2.0, (h - 1) / 2.0, -0.35, 0.08, 0, 0, 0};
  const UndistortionGrid grid(lens, w, h, step, step == 8 ? 1e-6 : 1e-3);
  for (auto _ : state) {
    double sum = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        PointF p;
        if (grid.at(x, y, p)) sum += p.x;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Placing a finger over 10 % of the ring of a 200 px marker.
void FingerPlacement(benchmark::State &state) {
  MarkerOutline m;
  m.corners = {PointF{300, 90}, {180, 260}, {350, 400}, {470, 215}};
  Random random(2);
  for (auto _ : state)
    benchmark::DoNotOptimize(placeOccluder(OccluderKind::finger, 0.10, m, random));
  state.SetLabel("one placement");
}

BENCHMARK(PowerLaw)->Apply(sizes);
BENCHMARK(SCurve)->Apply(sizes);
BENCHMARK(LocalToneMapping)->Apply(sizes);
BENCHMARK(SensorNoiseShotAndRead)->Apply(sizes);
BENCHMARK(Gain)->Apply(sizes);
BENCHMARK(MotionBlur21)->Apply(sizes);
BENCHMARK(GaussianSigma5)->Apply(sizes);
BENCHMARK(DiscRadius5)->Apply(sizes);
BENCHMARK(Wobble4)->Apply(sizes);
BENCHMARK(ToBytes)->Apply(sizes);
BENCHMARK(UndistortionGridBuild<8>)->Apply(sizes);
BENCHMARK(UndistortionGridEveryPixel<8>)->Apply(sizes);
BENCHMARK(UndistortionGridBuild<2>)->Apply(sizes);
BENCHMARK(UndistortionGridEveryPixel<2>)->Apply(sizes);
BENCHMARK(FingerPlacement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
