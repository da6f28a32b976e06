// One detection the plain way, for comparing the library with: the filter
// stages one after the other on fresh buffers, the contour search written the
// plain way, then pairing. It keeps nothing between calls, so any state that
// the library carries from frame to frame must not change its answer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel::reference {

struct Detection {
  std::int32_t found = 0;
  std::int32_t x[8] = {}, y[8] = {};
};

// The shapes of the plain contour search on `edges`, measured by the
// library's shape measurement, and its trace buffer.
ShapeList measuredShapes(const std::uint8_t *edges, std::vector<std::uint8_t> &trace, int width,
                         int height);

// findPattern's answer on a packed RGB frame, from the plain stages.
Detection detect(const std::uint8_t *rgb, int width, int height);

}  // namespace ostrel::reference
