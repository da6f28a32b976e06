// Which corner of the marker comes first: the corners of two shapes (the
// marker's outlines) are paired and both lists turned to start at the pair
// whose sample is the darkest pixel, the sample lying beyond the first
// shape's corner, half the pair's separation further on (where the marker's
// dot is printed).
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

}  // namespace ostrel
