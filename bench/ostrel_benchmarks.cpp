// Times findPattern, each of its stages, and what a host would run instead,
// on the same frames in the same run, single-threaded. Every benchmark is
// named <what>/<family>/<width>x<height>; one iteration handles one frame,
// cycling through the family's frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comparisons.h"
#include "core/records.h"
#include "filters/filter_chain.h"
#include "filters/filter_rules.h"
#include "ostrel/detector.h"
#include "ostrel/ostrel.h"
#include "reference/closing.h"
#include "reference/edge_detector.h"
#include "reference/edge_map_search.h"
#include "reference/filter_stages.h"
#include "reference/gaussian_smooth.h"
#include "reference/grey_conversion.h"
#include "support/bench_frames.h"

namespace ostrel::bench {

namespace {

// The straightforward stages' working buffers (reference::WorkBuffers) for a
// frame size, zero-filled.
struct Buffers {
  std::vector<std::uint8_t> gray, smooth, edges, scratch, trace;
  explicit Buffers(std::size_t bytes)
      : gray(bytes), smooth(bytes), edges(bytes), scratch(bytes), trace(bytes) {}
  // The pointers lead into this object's vectors, so use the result only while the object lives.
  // Their order must follow the fields of WorkBuffers.
  reference::WorkBuffers work() {
    return {gray.data(), smooth.data(), edges.data(), scratch.data(), trace.data()};
  }
};

// The casts come first so that the product is formed in size_t rather than int. A 640 x 480 frame
// gives 921,600 bytes.
std::size_t frameBytes(const render::Frame &f) {
  return static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 3;
}

// The frame's pixels in another layout, rows without padding; grey frames
// hold the library's grey conversion.
std::vector<std::uint8_t> layOut(const render::Frame &f, std::int32_t format) {
  const std::size_t pixels = static_cast<std::size_t>(f.width) * f.height;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t r = f.pixels[3 * i], g = f.pixels[3 * i + 1], b = f.pixels[3 * i + 2];
    switch (format) {
      case OSTREL_RGB8:
        out.insert(out.end(), {r, g, b});
        break;
      case OSTREL_BGR8:
        out.insert(out.end(), {b, g, r});
        break;
      case OSTREL_BGRA8:
        // The source has no alpha, so every pixel is made opaque.
        out.insert(out.end(), {b, g, r, 255});
        break;
      // Every format not listed above, OSTREL_GRAY8 included, yields one byte per pixel.
      default:
        out.push_back(grayOf(r, g, b));
        break;
    }
  }
  return out;
}

// Runs `body` once per iteration on the next frame of the set.
template <class Body>
void eachFrame(benchmark::State &state, const std::vector<render::Frame> &frames, Body body) {
  std::size_t i = 0;
  for (auto _ : state) {
    body(frames[i]);
    i = (i + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

using Runner = std::function<void(benchmark::State &, const std::vector<render::Frame> &)>;

// The frames reach `run` only when the benchmark runs, so one entry serves every family and size.
struct Entry {
  std::string name;
  Runner run;
};

// Each entry does its setup before the timing loop and its teardown after it, so only the call
// under test and the step to the next frame are measured.
std::vector<Entry> ostrelEntries() {
  std::vector<Entry> entries;
  entries.push_back({"findPattern", [](benchmark::State &state, const auto &frames) {
                       initOstrel(frames[0].width, frames[0].height);
                       std::int32_t x[8], y[8];
                       eachFrame(state, frames, [&](const render::Frame &f) {
                         benchmark::DoNotOptimize(findPattern(x, y, f.data(), f.width, f.height));
                       });
                       finishOstrel();
                     }});
  // ostrel_find_pattern on the same pixels in each layout a host may hand in
  // (converted before timing starts).
  for (const auto &[name, format] :
       {std::pair{"detector_rgb", OSTREL_RGB8}, std::pair{"detector_bgr", OSTREL_BGR8},
        std::pair{"detector_bgra", OSTREL_BGRA8}, std::pair{"detector_gray", OSTREL_GRAY8}}) {
    // `format` is a structured binding, which a C++17 lambda cannot capture by its plain name,
    // hence the copy in the capture.
    entries.push_back({name, [format = format](benchmark::State &state, const auto &frames) {
                         std::vector<std::vector<std::uint8_t>> laid;
                         // These images point into `laid`, which must therefore outlive the loop.
                         std::vector<ostrel_image> images;
                         for (const render::Frame &f : frames) laid.push_back(layOut(f, format));
                         for (std::size_t i = 0; i < frames.size(); ++i) {
                           // The fourth value is the bytes per row. The rows have no padding, so
                           // it is the total divided by the height: 640 x 480 in BGRA gives
                           // 1,228,800 / 480 = 2560, which is 4 x 640.
                           images.push_back(
                               {laid[i].data(), frames[i].width, frames[i].height,
                                static_cast<std::int32_t>(laid[i].size() / frames[i].height),
                                format});
                         }
                         ostrel_detector *d = ostrel_detector_create();
                         std::int32_t x[8], y[8];
                         std::size_t i = 0;
                         for (auto _ : state) {
                           benchmark::DoNotOptimize(ostrel_find_pattern(d, &images[i], x, y));
                           i = (i + 1) % images.size();
                         }
                         state.SetItemsProcessed(state.iterations());
                         ostrel_detector_destroy(d);
                       }});
  }
  // The trustworthy detection, default options, beside opencv_aruco in the
  // same run.
  entries.push_back(
      {"ostrel_detect", [](benchmark::State &state, const auto &frames) {
         // One detector serves all iterations, so its creation is not timed and whatever memory it
         // holds carries over from frame to frame.
         ostrel_detector *d = ostrel_detector_create();
         ostrel_marker markers[8];
         eachFrame(state, frames, [&](const render::Frame &f) {
           const ostrel_image image{f.data(), f.width, f.height, f.width * 3, OSTREL_RGB8};
           benchmark::DoNotOptimize(ostrel_detect(d, &image, nullptr, markers, 8));
         });
         ostrel_detector_destroy(d);
       }});
  // The fused filter chain alone, and the five reference stages it replaces.
  entries.push_back({"filters_fused", [](benchmark::State &state, const auto &frames) {
                       Buffers b(frameBytes(frames[0]));
                       // Kept outside the loop, like the buffers, so that all frames share the
                       // same rows and seeds.
                       FilterRows rows;
                       ScanSeeds seeds;
                       eachFrame(state, frames, [&](const render::Frame &f) {
                         runFusedFiltersIntoTrace(packedRgbView(f.data(), f.width, f.height),
                                                  nullptr, b.trace.data(), rows, seeds);
                         // Makes the compiler treat the written buffers as read, so it cannot drop
                         // the stores as unused work.
                         benchmark::ClobberMemory();
                       });
                     }});
  entries.push_back({"filters_reference", [](benchmark::State &state, const auto &frames) {
                       Buffers b(frameBytes(frames[0]));
                       eachFrame(state, frames, [&](const render::Frame &f) {
                         reference::runFilters(f.data(), b.work(), f.width, f.height);
                         benchmark::ClobberMemory();
                       });
                     }});
  entries.push_back({"toGray", [](benchmark::State &state, const auto &frames) {
                       Buffers b(frameBytes(frames[0]));
                       eachFrame(state, frames, [&](const render::Frame &f) {
                         reference::toGray(f.data(), b.gray.data(), f.width, f.height);
                         benchmark::ClobberMemory();
                       });
                     }});
  // The later stages work on what the earlier ones made of each frame.
  auto onFilteredFrames = [](auto stage) {
    // Turns a stage into a runner. Before timing, every frame gets its own buffers, filled by the
    // whole reference chain; the loop then runs the stage alone. The buffers are not refilled when
    // the cycle returns to a frame, so a stage must not overwrite its own input, or later rounds
    // would measure different data. `stage` is captured by copy because the runner outlives this
    // call.
    return [stage](benchmark::State &state, const std::vector<render::Frame> &frames) {
      const std::size_t bytes = frameBytes(frames[0]);
      std::vector<Buffers> prepared;
      for (const render::Frame &f : frames) {
        prepared.emplace_back(bytes);
        // The pointers from work() serve this call only, so it does no harm that `prepared` may
        // move its elements as it grows.
        reference::runFilters(f.data(), prepared.back().work(), f.width, f.height);
      }
      std::size_t i = 0;
      for (auto _ : state) {
        const render::Frame &f = frames[i];
        stage(prepared[i], f);
        benchmark::ClobberMemory();
        i = (i + 1) % frames.size();
      }
      state.SetItemsProcessed(state.iterations());
    };
  };
  entries.push_back({"gaussianSmooth", onFilteredFrames([](Buffers &b, const render::Frame &f) {
                       reference::gaussianSmooth(b.gray.data(), b.smooth.data(), f.width, f.height);
                     })});
  entries.push_back({"detectEdges", onFilteredFrames([](Buffers &b, const render::Frame &f) {
                       // Works in `scratch` and `trace` and leaves `smooth`, its input, as
                       // prepared.
                       reference::detectEdges(b.smooth.data(), b.scratch.data(), b.trace.data(),
                                              f.width, f.height);
                     })});
  entries.push_back({"closing", onFilteredFrames([](Buffers &b, const render::Frame &f) {
                       reference::dilate(b.edges.data(), b.scratch.data(), f.width, f.height);
                       // The result goes to `gray`, not back to `edges`, so the next round on this
                       // frame dilates the same map again.
                       reference::erode(b.scratch.data(), b.gray.data(), f.width, f.height);
                     })});
  entries.push_back({"findShapes", onFilteredFrames([](Buffers &b, const render::Frame &f) {
                       // A fresh list for each iteration, so growing it is part of the measured
                       // time.
                       ShapeList shapes;
                       reference::searchEdgeMap(b.edges.data(), b.trace.data(), shapes, f.width,
                                                f.height);
                       benchmark::DoNotOptimize(shapes.data());
                     })});
  // A yardstick for the other times: the cost of merely copying the frame's bytes.
  entries.push_back({"memcpy", [](benchmark::State &state, const auto &frames) {
                       std::vector<std::uint8_t> copy(frameBytes(frames[0]));
                       eachFrame(state, frames, [&](const render::Frame &f) {
                         std::memcpy(copy.data(), f.data(), frameBytes(f));
                         benchmark::ClobberMemory();
                       });
                     }});
  return entries;
}

// Matches by exact name, so renaming an entry or a comparison drops it from the large frames
// without an error. A comparison that this build lacks simply never comes up.
bool isMarkerDetector(const std::string &name) {
  return name == "ostrel_detect" || name == "opencv_aruco" || name == "apriltag";
}

void registerAll() {
  std::vector<Entry> entries = ostrelEntries();
  for (const Comparison &c : comparisons()) {
    entries.push_back({c.name, [prepare = c.prepare](benchmark::State &state, const auto &frames) {
                         // Whatever the comparison sets up for this frame size is made here,
                         // before timing, and released when the benchmark function returns. The
                         // library may call that function several times while it settles the
                         // iteration count, and each call prepares anew.
                         const FrameRunner run = prepare(frames[0].width, frames[0].height);
                         eachFrame(state, frames, run);
                       }});
  }
  auto add = [](const Entry &e, const FrameFamily &family, FrameSize size) {
    const std::string suffix = std::string("/") + family.name + "/" + std::to_string(size.width) +
                               "x" + std::to_string(size.height);
    // The runner and the size are copied, since `entries` is gone by the time the benchmarks run.
    // The family is held by reference, so the list from frameFamilies() must last until then.
    benchmark::RegisterBenchmark((e.name + suffix).c_str(), [&family, size,
                                                             run = e.run](benchmark::State &state) {
      // The frames are requested here, when the benchmark runs, so registering a benchmark that a
      // filter leaves out asks for none. This comes before the runner's timing loop.
      run(state, framesOf(family, size.width, size.height));
    })->Unit(benchmark::kMillisecond);
  };
  for (const FrameFamily &family : frameFamilies()) {
    for (const FrameSize &size : frameSizes) {
      for (const Entry &e : entries) add(e, family, size);
    }
  }
  // The large frames: the marker detectors alone, side by side.
  for (const FrameFamily &family : frameFamilies()) {
    // The other families are left out at the large sizes.
    if (std::string(family.name) != "realistic") continue;
    for (const FrameSize &size : largeFrameSizes) {
      for (const Entry &e : entries) {
        if (isMarkerDetector(e.name)) add(e, family, size);
      }
    }
  }
}

}  // namespace

}  // namespace ostrel::bench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Stops on a mistyped option before anything is registered or run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ostrel::bench::reportComparisons();
  // Must precede RunSpecifiedBenchmarks, which sees only what is already registered.
  ostrel::bench::registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
