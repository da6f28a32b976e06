/*
 * Builds the list of outside detectors once, from the libraries the build macros enable, and
 * prints to stderr which are left out and which are in.
 */
#include "comparisons.h"

#include <cstdio>

namespace ostrel::bench {

const std::vector<Comparison> &comparisons() {
  // The lambda runs on the first call only; later calls return the same vector, so references into
  // it stay valid.
  static const std::vector<Comparison> all = [] {
    std::vector<Comparison> out;
#ifdef OSTREL_BENCH_OPENCV
    addOpenCvComparisons(out);
#endif
#ifdef OSTREL_BENCH_APRILTAG
    addAprilTagComparison(out);
#endif
    return out;
  }();
  return all;
}

void reportComparisons() {
#ifndef OSTREL_BENCH_OPENCV
  std::fprintf(stderr,
               "comparisons: OpenCV (core, imgproc, aruco) was not found at build time; "
               "skipping its benchmarks (Debian: libopencv-contrib-dev)\n");
#endif
#ifndef OSTREL_BENCH_APRILTAG
  std::fprintf(stderr,
               "comparisons: AprilTag was not found at build time; skipping its benchmark "
               "(Debian: libapriltag-dev)\n");
#endif
  for (const Comparison &c : comparisons())
    std::fprintf(stderr, "comparison: %s\n", c.name.c_str());
}

}  // namespace ostrel::bench
