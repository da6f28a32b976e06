// The checks every ostrel_ function makes of the image a host hands in.
#pragma once

#include <cstdint>

#include "core/image_view.h"
#include "ostrel/detector.h"

namespace ostrel {

// The largest width and height: positions are packed into 16-bit halves.
constexpr std::int32_t largestSide = 65535;

// OSTREL_OK and the view of the image when it can be read as it says, or
// the error code that says why not (the view is then left alone): a NULL
// image or pixel pointer, an unknown format, a side outside 1..65535, or a
// stride shorter than a row's bytes or so long that the last row lies beyond
// what the address space can reach.
std::int32_t checkImage(const ostrel_image *image, ImageView &view);

}  // namespace ostrel
