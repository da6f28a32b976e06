// The layout of a printed board: a grid of id markers, each with its whole
// quiet zone (the design's quarter of its side) to itself and `gap` of plain
// paper between neighbouring quiet zones, so that no marker's quiet zone
// reaches a neighbour's ring and no neighbour's dot comes near the places
// where the detector looks for a marker's own dot. Sizes in millimetres for
// a printed page, in pixels for a picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ostrel/detector.h"

namespace ostrel::board {

// A page of paper, in millimetres (portrait: width <= height).
struct PageSize {
  std::string name;
  double width = 0, height = 0;
};

// A4, A3, A5, letter, legal, or WIDTHxHEIGHT in millimetres; nothing for
// anything else.
std::optional<PageSize> pageSize(const std::string &text);

// Printers leave this much of the page's edge unprinted: the markers and
// their dots stay this far inside it; their quiet zones, plain paper, may
// reach into it.
inline constexpr double printerMargin = 5.0;

struct BoardRequest {
  int columns = 0, rows = 0;
  double side = 0;                // the markers' outer side
  double gap = 0;                 // plain paper between neighbouring quiet zones
  int firstId = 0;                // ids firstId, firstId + 1, ... row by row from the top left
  bool pixels = false;            // a picture: whole pixels, no page
  PageSize page{"A4", 210, 297};  // for a printed board
};

struct BoardLayout {
  std::string unit;  // "mm" or "px"
  int columns = 0, rows = 0;
  double side = 0, gap = 0;
  double quietZone = 0;          // round every marker
  double pitch = 0;              // between neighbouring markers' centres
  double width = 0, height = 0;  // the page (or picture), from its top left corner
  std::string page;              // the page's name and orientation ("A4 landscape"), or ""
  std::vector<ostrel_board_marker> markers;  // row by row from the top left
};

// The quiet zone of a marker of outer side `side`: a quarter of it, whole
// pixels in a picture (one more than the dot needs).
double boardQuietZone(double side, bool pixels);

// The layout, or why there is none (a sentence for the user). A printed
// board is centred on the page, portrait when it fits so, else landscape.
struct LaidOut {
  std::optional<BoardLayout> layout;
  std::string problem;
};
LaidOut layOutBoard(const BoardRequest &request);

}  // namespace ostrel::board
