// The closing the straightforward way: a 3 x 3 dilation, then a 3 x 3
// erosion, each a full pass over 3-byte working buffers.
#pragma once

#include "core/records.h"

namespace ostrel::reference {

// 3 x 3 dilation: a pixel one pixel inside the frame becomes 255 when it or
// any of its eight neighbours is set (byte 0 not 0), else 0.
void dilate(ConstImageBuffer source, ImageBuffer destination, int width, int height);

// 3 x 3 erosion: a pixel one pixel inside the frame becomes 255 when it and
// all of its eight neighbours are set, else 0.
void erode(ConstImageBuffer source, ImageBuffer destination, int width, int height);

}  // namespace ostrel::reference
