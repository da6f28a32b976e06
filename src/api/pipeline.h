#pragma once

#include <cstdint>

#include "core/records.h"

namespace ostrel {

// Runs every stage of one detection on `image` with the given buffers.
// Returns 1 and writes outX[0..7], outY[0..7] when two shapes were found,
// 0 (outputs untouched) otherwise. May throw std::bad_alloc.
int runPipeline(const WorkBuffers &buffers, ConstImageBuffer image, int width, int height,
                std::int32_t *outX, std::int32_t *outY);

}  // namespace ostrel
