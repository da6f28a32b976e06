// The plane the candidate stage looks for dark regions on, and what the frame
// passes measured of the frame, for the stages after them.
//
// Darkness is decided on the candidate plane: the grey plane itself, or for
// large frames its means over 2 x 2 pixels, lightly smoothed where the frame
// is noisy. Regions, their outlines and the rough
// quadrilaterals are found there; the sides, the inner square and the check
// are measured on the full-resolution grey plane.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "core/row_kernels.h"
#include "detect/grey_plane.h"
#include "detect/noise_estimate.h"
#include "detect/tile_threshold.h"

namespace ostrel {

struct CandidatePlane {
  const GreyImage *grey = nullptr;        // where darkness is decided
  const TileThresholds *tiles = nullptr;  // its thresholds
  // One pixel of the plane stands for `scale` x `scale` pixels of the frame:
  // 1 or 2. Its pixel (x, y) is centred on the frame's point
  // (scale x + (scale - 1) / 2, scale y + (scale - 1) / 2).
  int scale = 1;
};

// What the frame passes found out about the frame.
struct FrameStatistics {
  // The sensor noise of the full-resolution grey plane: the deviation of one
  // pixel's grey level, in grey levels, estimated from the frame's flattest
  // tiles (docs/detection-design.md). Texture finer than a tile counts as
  // noise; 0 on a frame without any.
  double noiseSigma = 0.0;
};

// The planes the candidate plane is made from, reused from frame to frame.
struct CandidateBuffers {
  GreyImage half;      // the 2 x 2 means of the grey plane
  GreyImage smoothed;  // the 3 x 3 means of the plane darkness is decided on
  std::vector<std::uint16_t> columnSums;
  NoiseGrid noise;  // of the plane before smoothing
};

// The candidate plane's scale for a frame this size: 1 up to 2.5 million
// pixels (1080p and 1200p frames are searched at full resolution), 2 above
// (1440p, 4K, 12 MP and larger).
int candidateScale(int width, int height);

// The candidate plane of `grey` (the frame's full-resolution plane): at the
// scale for its size, smoothed where its noise calls for it, with its tile
// thresholds in `tiles`; `stats` receives the frame's noise.
CandidatePlane buildCandidatePlane(const GreyImage &grey, CandidateBuffers &buffers,
                                   TileThresholds &tiles, FrameStatistics &stats,
                                   RowKernels kernels = fastestRowKernels());

// A point of the candidate plane in the frame's pixel coordinates.
inline Vec2 framePoint(const CandidatePlane &plane, Vec2 p) {
  const double s = plane.scale;
  return {s * p.x + (s - 1) / 2, s * p.y + (s - 1) / 2};
}

inline Quad frameQuad(const CandidatePlane &plane, const Quad &q) {
  Quad out;
  for (int k = 0; k < 4; ++k) out.corner[k] = framePoint(plane, q.corner[k]);
  return out;
}

}  // namespace ostrel
