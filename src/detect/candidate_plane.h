// The plane the candidate stage looks for dark regions on, and what the frame
// passes measured of the frame, for the stages after them.
//
// Darkness is decided on the candidate plane: the grey plane itself, or for
// large frames its means over 2 x 2 (or 4 x 4) pixels, lightly smoothed
// where the frame is noisy. Regions, their outlines and the rough
// quadrilaterals are found there; the sides, the inner square and the check
// are measured on the full-resolution grey plane.
#pragma once

#include "core/geometry.h"
#include "detect/grey_plane.h"
#include "detect/tile_threshold.h"

namespace ostrel {

struct CandidatePlane {
  const GreyImage *grey = nullptr;        // where darkness is decided
  const TileThresholds *tiles = nullptr;  // its thresholds
  // One pixel of the plane stands for `scale` x `scale` pixels of the frame:
  // 1, 2 or 4. Its pixel (x, y) is centred on the frame's point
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
