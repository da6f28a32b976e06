// Prints the bytes a detector holds after the benchmark frames of each size:
// after findPattern's pipeline (ostrel_find_pattern) on the realistic frames
// (a marker on a textured or cluttered background), also as a share of the
// frame's bytes (width x height x 3); then after the noise frames, whose
// busy edge maps grow the search's lists most; then after ostrel_detect on
// the realistic frames, which adds its own workspace (the grey plane, the
// tile thresholds, the dark regions' runs and its lists).
//   build-bench/bench/detector_memory
#include <cstdio>
#include <cstring>

#include "ostrel/detector.h"
#include "support/bench_frames.h"

namespace {

using namespace ostrel::bench;

ostrel_image imageOf(const ostrel::render::Frame &frame) {
  return {frame.data(), frame.width, frame.height, frame.width * 3, OSTREL_RGB8};
}

bool findIn(ostrel_detector *detector, const FrameFamily &family, const FrameSize &size) {
  for (const auto &frame : framesOf(family, size.width, size.height)) {
    const ostrel_image image = imageOf(frame);
    std::int32_t x[8], y[8];
    if (ostrel_find_pattern(detector, &image, x, y) < 0) return false;
  }
  return true;
}

bool detectIn(ostrel_detector *detector, const FrameFamily &family, const FrameSize &size) {
  for (const auto &frame : framesOf(family, size.width, size.height)) {
    const ostrel_image image = imageOf(frame);
    ostrel_marker markers[8];
    if (ostrel_detect(detector, &image, nullptr, markers, 8) < 0) return false;
  }
  return true;
}

const FrameFamily *family(const char *name) {
  for (const FrameFamily &f : frameFamilies())
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

}  // namespace

int main() {
  std::printf(
      "| frame size | after realistic frames | in frame bytes | after noise frames too | after "
      "ostrel_detect too |\n|---|---|---|---|---|\n");
  const FrameFamily *realisticFrames = family("realistic"), *noiseFrames = family("noise");
  if (realisticFrames == nullptr || noiseFrames == nullptr) return 1;
  for (const FrameSize &size : frameSizes) {
    ostrel_detector *detector = ostrel_detector_create();
    if (detector == nullptr) return 1;
    if (!findIn(detector, *realisticFrames, size)) return 1;
    const long long realistic = ostrel_detector_memory(detector);
    if (!findIn(detector, *noiseFrames, size)) return 1;
    const long long noise = ostrel_detector_memory(detector);
    if (!detectIn(detector, *realisticFrames, size)) return 1;
    const long long detected = ostrel_detector_memory(detector);
    const double frameBytes = 3.0 * size.width * size.height;
    std::printf("| %dx%d | %.2f MB | %.2f | %.2f MB | %.2f MB |\n", size.width, size.height,
                realistic / 1e6, realistic / frameBytes, noise / 1e6, detected / 1e6);
    ostrel_detector_destroy(detector);
  }
  return 0;
}
