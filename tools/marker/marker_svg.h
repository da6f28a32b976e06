// The marker as an SVG document, sized in millimetres for printing.
#pragma once

#include <string>
#include <vector>

#include "board_layout.h"
#include "core/marker_design.h"

namespace ostrel::marker {

// An SVG page of (side + 2 * margin) millimetres square holding marker `id`
// with an outer side of `side` millimetres.
std::string markerSvg(const MarkerDesign &design, double side, double margin, int id = 0);

// An SVG page of the markers `ids`, `columns` to a row, each in a square tile
// of side + 2 * margin millimetres with "id N" written in a band below it,
// clear of its quiet zone.
std::string sheetSvg(const MarkerDesign &design, double side, double margin,
                     const std::vector<int> &ids, int columns);

// An SVG page of the board's size (millimetres) with its markers where the
// layout puts them, and a line under the board naming it and its markers'
// side when the page has room for one below the quiet zones.
std::string boardSvg(const MarkerDesign &design, const board::BoardLayout &layout);

}  // namespace ostrel::marker
