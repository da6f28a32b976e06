// The trustworthy detection: every printed marker in the frame, checked
// against the printed design, with sub-pixel corners.
//
//   grey plane -> tile thresholds -> dark regions -> for each region large
//   enough and clear of the frame's border: outer outline -> quadrilateral
//   -> sub-pixel outer sides -> inner sides where the ring's width puts them
//   -> the check against the design -> corners in order, dot corner first.
//
// Work units: one per pixel of the frame, one per dark run, one per outline
// step, one per grey sample of the edge and check stages, and a fixed charge
// per candidate region. The count depends on the pixels alone.
#pragma once

#include <vector>

#include "core/image_view.h"
#include "core/row_kernels.h"
#include "detect/detect_types.h"
#include "detect/detect_workspace.h"

namespace ostrel {

// `found` receives the markers scoring at least options.minScore, best
// first. The frame passes run their rows with `kernels`; every set gives the
// same answers. May throw std::bad_alloc (the workspace stays usable).
void detectMarkers(const ImageView &frame, const DetectOptions &options, DetectWorkspace &workspace,
                   std::vector<FoundMarker> &found, DetectReport &report,
                   RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
