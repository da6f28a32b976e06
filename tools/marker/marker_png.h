// The marker as a picture: drawn by the frame renderer, so that the printed
// file and the rendered test frames are one and the same drawing.
#pragma once

#include "core/marker_design.h"
#include "image.h"

namespace ostrel::marker {

// A square picture of side + 2 * margin pixels with the marker's outer square
// covering exactly `side` pixels at `margin` from each edge.
imageio::RgbImage markerPicture(const MarkerDesign &design, int side, int margin);

}  // namespace ostrel::marker
