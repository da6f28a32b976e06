// The smoothing the straightforward way: the 5 x 5 kernel of
// filters/filter_rules.h over every byte of a 3-byte working buffer.
#pragma once

#include "core/records.h"

namespace ostrel::reference {

// Smooths each byte of every pixel at least two pixels inside the frame;
// the two-pixel frame of smooth is not written.
void gaussianSmooth(ConstImageBuffer gray, ImageBuffer smooth, int width, int height);

}  // namespace ostrel::reference
