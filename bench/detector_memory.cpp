// Prints the bytes a detector holds after the benchmark frames of each size:
// the realistic frames (a marker on a textured or cluttered background) and
// then the noise frames, whose busy edge maps grow the search's lists most.
//   build-bench/bench/detector_memory
#include <cstdio>

#include "support/bench_frames.h"
#include "ostrel/detector.h"

int main() {
  using namespace ostrel::bench;
  std::printf("| frame size | after realistic frames | after noise frames too |\n|---|---|---|\n");
  for (const FrameSize &size : frameSizes) {
    ostrel_detector *detector = ostrel_detector_create();
    if (detector == nullptr) return 1;
    long long held[2] = {0, 0};
    int family = 0;
    for (const FrameFamily &f : frameFamilies()) {
      for (const auto &frame : framesOf(f, size.width, size.height)) {
        const ostrel_image image{frame.data(), frame.width, frame.height, frame.width * 3,
                                 OSTREL_RGB8};
        std::int32_t x[8], y[8];
        if (ostrel_find_pattern(detector, &image, x, y) < 0) return 1;
      }
      if (family < 2) held[family++] = ostrel_detector_memory(detector);
    }
    std::printf("| %dx%d | %.2f MB | %.2f MB |\n", size.width, size.height, held[0] / 1e6,
                held[1] / 1e6);
    ostrel_detector_destroy(detector);
  }
  return 0;
}
