// The pipeline driver of findPattern: every stage of one detection, in order.
#pragma once

#include <cstdint>

#include "api/pattern_workspace.h"
#include "core/image_view.h"

namespace ostrel {

// Runs every stage of one detection on `frame` (any layout, 1 to 65535
// pixels a side) in the workspace, growing it when the frame is larger than
// any before. Returns 1 and writes outX[0..7], outY[0..7] when two shapes
// were found, 0 (outputs untouched) otherwise. May throw std::bad_alloc.
int runPipeline(PatternWorkspace &ws, const ImageView &frame, std::int32_t *outX,
                std::int32_t *outY);

// The answer of a frame whose shapes are found and paired: 1 with the four
// corners of each of the first two shapes in outX/outY (first shape in 0..3,
// its partners in 4..7), or 0 with the outputs untouched when there are
// fewer than two shapes (or, never for an accepted shape, fewer corners).
int reportCorners(const ShapeList &shapes, std::int32_t *outX, std::int32_t *outY);

}  // namespace ostrel
