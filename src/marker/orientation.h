#pragma once

#include "core/image_view.h"
#include "core/records.h"

namespace ostrel {

// Pairs the corners of `second` with those of `first` and rotates both lists
// to start at the pair whose sample pixel in `frame` is the darkest: the sum
// of its red, green and blue (three times the level of a grey frame's
// pixel). `matched` is the pairing's working list (see matchCorners).
void orientCorners(PointList &first, PointList &second, const ImageView &frame, PointList &matched);

// Orients the corners of the first two shapes of the list.
void pairShapes(ShapeList &shapes, const ImageView &frame, PointList &matched);

// The same on a packed RGB frame, with a working list of their own.
void orientCorners(PointList &first, PointList &second, ConstImageBuffer image, int width,
                   int height);
void pairShapes(ShapeList &shapes, ConstImageBuffer image, int width, int height);

}  // namespace ostrel
