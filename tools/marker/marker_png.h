// The marker as a picture: drawn by the frame renderer, so that the printed
// file and the rendered test frames are one and the same drawing.
#pragma once

#include <vector>

#include "board_layout.h"
#include "core/marker_design.h"
#include "image.h"

namespace ostrel::marker {

// A square picture of side + 2 * margin pixels with the outer square of
// marker `id` covering exactly `side` pixels at `margin` from each edge.
imageio::RgbImage markerPicture(const MarkerDesign &design, int side, int margin, int id = 0);

// A sheet of the markers `ids`, `columns` to a row, each in a tile of its own
// picture (side + 2 * margin pixels square) with its id written in digits in
// a band below it, clear of its quiet zone.
imageio::RgbImage sheetPicture(const MarkerDesign &design, int side, int margin,
                               const std::vector<int> &ids, int columns);

// The board as a picture of its layout's size (pixels), each marker drawn as
// markerPicture draws it with the layout's quiet zone round it.
imageio::RgbImage boardPicture(const MarkerDesign &design, const board::BoardLayout &layout);

}  // namespace ostrel::marker
