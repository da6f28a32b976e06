// board.json: a board's layout as ostrel-marker --board writes it and
// ostrel-calibrate, the bindings and the demo page read it. Each marker's
// id, the centre of its outer square and its side, in the board's plane
// (x right, y down as printed, from the page's top left corner), in the
// unit named (millimetres for a printed board, pixels for a picture).
#pragma once

#include <string>
#include <vector>

#include "board_layout.h"
#include "ostrel/detector.h"

namespace ostrel::board {

// The JSON text of the layout.
std::string boardJson(const BoardLayout &layout);

// What a board file says: the markers and the unit, or why it cannot be
// used (not JSON, no markers, a marker without a number it needs, a side
// not above 0, an id outside 0..255 or held twice).
struct BoardFile {
  std::vector<ostrel_board_marker> markers;
  std::string unit;
  double width = 0, height = 0;  // the page, when the file says
  std::string problem;           // empty when usable
};
BoardFile parseBoardJson(const std::string &text);
BoardFile readBoardFile(const std::string &path);

}  // namespace ostrel::board
