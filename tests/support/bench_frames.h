// The frames that the benchmarks time and the fast-path tests check: per
// frame size, a few realistic camera frames (a marker on a textured
// background, in perspective, with lighting, blur and noise) and frames of
// pure noise. Generated once per process and kept.
#pragma once

#include <string>
#include <vector>

#include "render.h"

namespace ostrel::bench {

struct FrameSize {
  int width;
  int height;
};

// The frame sizes hosts use most.
inline constexpr FrameSize frameSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
// Larger frames of phones and webcams (1440p, 4K, 12 MP): only the
// detectors' benchmarks run on them.
inline constexpr FrameSize largeFrameSizes[] = {{2560, 1440}, {3840, 2160}, {4032, 3024}};

// A family of frames: a name for reports and a generator for one size.
struct FrameFamily {
  const char *name;
  std::vector<render::Frame> (*generate)(int width, int height);
};

std::vector<render::Frame> realisticFrames(int width, int height);
std::vector<render::Frame> noiseFrames(int width, int height);

// Every family, in report order.
const std::vector<FrameFamily> &frameFamilies();

// The frames of a family at one size, generated on first use.
const std::vector<render::Frame> &framesOf(const FrameFamily &family, int width, int height);

}  // namespace ostrel::bench
