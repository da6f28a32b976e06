// Everything one detection reuses from frame to frame: the grey plane, the
// candidate plane's buffers, the tile thresholds, the dark regions and the lists of the outline and
// edge stages. Once it has seen a frame, frames of that size or smaller allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "detect/candidate_plane.h"
#include "detect/dark_regions.h"
#include "detect/detect_types.h"
#include "detect/edge_refine.h"
#include "detect/light_holes.h"
#include "detect/outline_trace.h"
#include "detect/quad_fit.h"
#include "detect/quad_from_sides.h"
#include "detect/tile_threshold.h"

namespace ostrel {

struct DetectWorkspace {
  GreyImage grey;
  CandidateBuffers candidates;
  TileThresholds tiles;
  DarkRegions regions;
  std::vector<OutlinePixel> outline;
  QuadFitScratch quadFit;
  SidesScratch sides;
  LightHoles holes;
  std::vector<std::int32_t> quadded;  // regions of this frame whose outline gave a quadrilateral
  EdgeScratch edges;
  std::vector<FoundMarker> accepted;

  std::size_t bytesHeld() const;
};

}  // namespace ostrel
