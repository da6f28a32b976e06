// The grey conversion the straightforward way, one full pass over a packed
// RGB frame into a 3-byte working buffer.
#pragma once

#include "core/records.h"

namespace ostrel::reference {

// Writes the grey value (grayOf) of every pixel of the RGB frame into all
// three bytes of the same pixel of gray.
void toGray(ConstImageBuffer image, ImageBuffer gray, int width, int height);

}  // namespace ostrel::reference
