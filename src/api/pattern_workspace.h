// What findPattern's pipeline reuses from frame to frame: the trace buffer,
// the filter chain's rows, the seed set, the contour searches' lists and the
// shape stages' scratch lists. Everything only grows, so a warm workspace
// allocates nothing for frames up to the largest it has seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contour/contour_workspace.h"
#include "core/records.h"
#include "filters/filter_chain.h"
#include "shape/corner_reduction.h"
#include "trace/trace_buffer.h"

namespace ostrel {

struct PatternWorkspace {
  std::vector<std::uint8_t> trace;  // the trace buffer, one byte a pixel
  FilterRows filterRows;            // the fused filter chain's row rings
  ScanSeeds seeds;                  // the closed edge map's set pixels, in scan order
  ContourWorkspace contour;         // the contour searches' stacks and lists
  CornerScratch corners;            // corner reduction's lists
  PointList matched;                // corner pairing's list
  ShapeList shapes;                 // the frame's shapes
};

// Makes room for frames of width x height pixels (both at least 1). May
// throw std::bad_alloc; the workspace stays usable.
void reserveFrames(PatternWorkspace &ws, int width, int height);

// Bytes the workspace holds.
std::size_t bytesHeld(const PatternWorkspace &ws);

}  // namespace ostrel
