// What a host would run instead of findPattern, built only when the library
// is installed: OpenCV's grey + blur + Canny chain and its ArUco detector,
// and the AprilTag detector, each single-threaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render.h"

namespace ostrel::bench {

// Handles one frame; owns whatever it set up for the frame size.
using FrameRunner = std::function<void(const render::Frame &)>;

struct Comparison {
  std::string name;
  std::function<FrameRunner(int width, int height)> prepare;
};

// The comparisons this build has.
const std::vector<Comparison> &comparisons();

// Says on stderr which comparisons this build has and which it skipped.
void reportComparisons();

#ifdef OSTREL_BENCH_OPENCV
void addOpenCvComparisons(std::vector<Comparison> &out);
#endif
#ifdef OSTREL_BENCH_APRILTAG
void addAprilTagComparison(std::vector<Comparison> &out);
#endif

}  // namespace ostrel::bench
