// Grey rows of a frame in any layout: the grey conversion of each pixel's
// red, green and blue wherever they sit in its bytes, or the plane itself
// for a grey frame.
#pragma once

#include <cstdint>

#include "core/image_view.h"

namespace ostrel {

// out[x] = grey of pixel (x, y) of the frame, for 0 <= x < width.
void greyRow(const ImageView &frame, int y, std::uint8_t *out);

}  // namespace ostrel
