#include "detect/candidate_plane.h"

#include "detect/box_smooth.h"
#include "detect/half_plane.h"

namespace ostrel {

namespace {

constexpr std::int64_t fullResolutionPixels = 2500000;

// From this much noise (grey levels of the plane, one pixel's deviation)
// darkness is decided on the 3 x 3 means: a ring in dim light, a dozen
// levels darker than its paper, stays one region only when its pixels and
// the paper's are told apart more surely than single noisy pixels allow.
constexpr double smoothingNoise = 2.0;
constexpr int smoothingDivisor = 3;  // the noise of nine pixels' mean

}  // namespace

int candidateScale(int width, int height) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  return pixels <= fullResolutionPixels ? 1 : 2;
}

CandidatePlane buildCandidatePlane(const GreyImage &grey, CandidateBuffers &buffers,
                                   TileThresholds &tiles, FrameStatistics &stats,
                                   RowKernels kernels) {
  CandidatePlane plane;
  plane.scale = candidateScale(grey.width, grey.height);
  const GreyImage *base = &grey;
  if (plane.scale == 2) {
    halvePlane(grey, buffers.half, kernels);
    base = &buffers.half;
  }
  estimateNoise(*base, buffers.noise, kernels);
  const double noise = frameNoiseLevel(buffers.noise);
  // The means of 2 x 2 pixels have half their noise (white noise).
  stats.noiseSigma = noise * plane.scale;
  ContrastRule rule{&buffers.noise, 1};
  plane.grey = base;
  if (noise >= smoothingNoise) {
    boxSmooth(*base, buffers.smoothed, buffers.columnSums, kernels);
    plane.grey = &buffers.smoothed;
    rule.noiseDivisor = smoothingDivisor;
  }
  computeTileThresholds(*plane.grey, tiles, rule, kernels);
  plane.tiles = &tiles;
  return plane;
}

}  // namespace ostrel
