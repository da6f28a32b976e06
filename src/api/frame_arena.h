// Memory that detections reuse from frame to frame, so that a warm frame
// allocates nothing. The library runs on the host's one thread and calls do
// not overlap, so one arena serves every call; finishOstrel gives it back.
#pragma once

#include "core/records.h"
#include "contour/contour_workspace.h"
#include "filters/filter_chain.h"

namespace ostrel {

struct FrameArena {
  FilterRows filterRows;     // the fused filter chain's row rings
  ScanSeeds seeds;           // the set pixels of the closed edge map, in scan order
  ContourWorkspace contour;  // the contour searches' stacks and lists
  ShapeList shapes;          // the frame's shapes
};

FrameArena &frameArena();

// Sizes the arena for frames of this width ahead of the first frame.
void prepareFrameArena(int width);

// Frees everything the arena holds.
void releaseFrameArena();

}  // namespace ostrel
