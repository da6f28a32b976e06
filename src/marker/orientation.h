#pragma once

#include "core/records.h"

namespace ostrel {

// Pairs the corners of `second` with those of `first` and rotates both lists
// to start at the pair whose sample pixel in `image` is the darkest.
void orientCorners(PointList &first, PointList &second, ConstImageBuffer image, int width,
                   int height);

// Orients the corners of the first two shapes of the list.
void pairShapes(ShapeList &shapes, ConstImageBuffer image, int width, int height);

}  // namespace ostrel
