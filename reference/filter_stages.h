// The filter stages of one detection the straightforward way: grey,
// smoothing, edge detection and closing one after the other, each a full pass
// over 3-byte working buffers. The library's fused chain must leave the same
// closed edge map, pixel for pixel, in its one-byte plane.
#pragma once

#include "core/records.h"
#include "reference/working_buffers.h"

namespace ostrel::reference {

// From the host's frame to the closed edge map in buffers.edges; writes
// buffers.gray, buffers.smooth and buffers.scratch on the way.
void runFilters(ConstImageBuffer image, const WorkBuffers &buffers, int width, int height);

}  // namespace ostrel::reference
