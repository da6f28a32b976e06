// ostrel-marker: writes the printable marker, a sheet of several ids, or a
// board of id markers (with its layout beside it, as JSON) as PNG or SVG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board_file.h"
#include "board_layout.h"
#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "marker_png.h"
#include "marker_svg.h"
#include "write_png.h"

namespace {

using ostrel::markerDesign;
namespace board = ostrel::board;

const char *const usageText =
    "usage: ostrel-marker [--id N | --sheet IDS | --board CxR] [--size N] [--margin N]\n"
    "                     OUTPUT.png|OUTPUT.svg\n"
    "\n"
    "Writes the marker: a grey square ring with a dark dot off one corner and\n"
    "the grey cells of its id inside, on white with a quiet zone round it. Print\n"
    "it at any size; docs/marker.md gives the design, how to print it, and the\n"
    "sizes and distances that work.\n"
    "\n"
    "  --id N       the marker's id, 0 to 255 (default 0: the plain marker, no cell)\n"
    "  --sheet IDS  a page of several markers, each with its id written under it:\n"
    "               ids and ranges, such as 0-11 or 3,7,20-23\n"
    "  --columns N  markers in a row of the sheet (default 3)\n"
    "  --size N     side of the ring's outer square: pixels for PNG (default 300;\n"
    "               200 on a sheet or board), millimetres for SVG (default 100; 40\n"
    "               on a sheet or board, which puts 0-11 on an A4 page)\n"
    "  --margin N   quiet zone on each side, same unit (default size / 4; at\n"
    "               least 0.17 x size, which the dot needs)\n"
    "\n"
    "Boards, for a pose from several markers and for ostrel-calibrate\n"
    "(docs/calibration.md):\n"
    "  --board CxR  C columns and R rows of markers, ids row by row from the top\n"
    "               left; the layout goes beside the picture as OUTPUT.json (each\n"
    "               marker's id, the centre of its outer square and its side, from\n"
    "               the page's top left corner, x right and y down, in mm or px)\n"
    "  --gap N      plain paper between neighbouring markers' quiet zones (each\n"
    "               marker keeps its quarter-side quiet zone to itself), same unit\n"
    "               as --size (default size / 4)\n"
    "  --first-id N the top left marker's id (default 0)\n"
    "  --page P     SVG: the page the board must fit, with its markers 5 mm inside\n"
    "               its edges: A4 (default), A3, A5, letter, legal, or WxH in mm;\n"
    "               portrait when the board fits so, else landscape\n";

// Every refused command line ends here. The 2 it returns becomes the exit status, apart from the 1
// that the write functions return when a file cannot be written.
int usage(const std::string &problem) {
  std::fprintf(stderr, "ostrel-marker: %s\n\n%s", problem.c_str(), usageText);
  return 2;
}

// The size test must come first: for a string shorter than the ending, the unsigned subtraction
// would wrap round to a huge position and compare would throw.
bool endsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The whole text has to be one number: end == text means that nothing was read, and a leftover
// character refuses input such as "30mm". strtod also accepts "inf" and "nan", which isfinite
// turns away. Zero is refused as well, which lets main use 0 for a size or margin that was not
// given.
bool parseNumber(const char *text, double &value) {
  char *end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value) && value > 0;
}

// `value` as the user would write it: 2.5, 300, 0.125.
std::string number(double value) {
  char text[32];
  // %g drops trailing zeros and keeps six significant digits, so the result suits messages and not
  // exact storage.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The dot reaches this far beyond the outer square, in units of its side.
double dotReach() { return -markerDesign.dotOffset() + markerDesign.dotRadius; }

// What to print: one marker, a sheet of several, or a board.
struct Content {
  // A single marker is drawn from ids[0], so the list must not be empty. It starts with id 0, and
  // main stops at once when --sheet yields an empty list.
  std::vector<int> ids{0};
  bool sheet = false;
  // Row counts are found by dividing by this, so it has to be at least 1.
  int columns = 3;
  bool board = false;
  board::BoardRequest request;
  // A flag is needed because 0 is a valid gap and cannot stand for "not given" as it does for the
  // size and the margin.
  bool gapGiven = false;
};

// "4x3": columns and rows, each 1 to 64; false for anything else.
bool parseGrid(const std::string &text, int &columns, int &rows) {
  // The split is at the first x, so "4x3x2" leaves "3x2" as the rows and fails the digit test.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const std::string c = text.substr(0, x), r = text.substr(x + 1);
  const auto whole = [](const std::string &t) {
    // Two digits at most keep atoi far from overflow. Signs, spaces and empty parts fail here,
    // while "0" and "99" pass and are stopped by the range test below.
    return !t.empty() && t.size() <= 2 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!whole(c) || !whole(r)) return false;
  columns = std::atoi(c.c_str()), rows = std::atoi(r.c_str());
  return columns >= 1 && rows >= 1 && columns <= 64 && rows <= 64;
}

// OUTPUT.svg -> OUTPUT.json.
std::string layoutPath(const std::string &output) {
  // main has already checked that the output ends in .png or .svg, so a dot is found, and it is
  // the one before the ending: "a.b.svg" gives "a.b.json".
  const std::size_t dot = output.rfind('.');
  return output.substr(0, dot) + ".json";
}

// Lays the board out first, so that an impossible request returns 2 before any file is opened. The
// picture and the JSON are then made from the same layout and agree with each other. The JSON is
// written only after the picture succeeded; a failure in either returns 1, and a picture already
// written stays on disk.
int writeBoard(const std::string &path, bool svg, const Content &c) {
  board::BoardRequest request = c.request;
  // The output format decides the unit: the request's numbers are pixels for PNG and millimetres
  // for SVG.
  request.pixels = !svg;
  const board::LaidOut laid = board::layOutBoard(request);
  if (!laid.layout) {
    std::fprintf(stderr, "ostrel-marker: %s\n", laid.problem.c_str());
    return 2;
  }
  const board::BoardLayout &layout = *laid.layout;
  std::string problem;
  if (svg) {
    std::ofstream out(path, std::ios::binary);
    out << ostrel::marker::boardSvg(markerDesign, layout);
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only at the end, such as on a full disk. A file that could not be opened shows up in the
    // same test.
    out.close();
    if (!out) problem = "cannot write " + path;
  } else {
    problem = ostrel::imageio::writePng(path, ostrel::marker::boardPicture(markerDesign, layout));
  }
  if (problem.empty()) {
    const std::string json = layoutPath(path);
    std::ofstream out(json, std::ios::binary);
    out << board::boardJson(layout);
    out.close();
    if (!out) problem = "cannot write " + json;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "ostrel-marker: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

// An id, 0 to 255, or -1.
int parseId(const std::string &text) {
  // Only digits pass, so a sign never reaches atoi, and three of them cannot overflow an int.
  // "007" is read as 7; "999" gets through here and is refused by the count below.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int id = std::atoi(text.c_str());
  return id < ostrel::markerIdCount ? id : -1;
}

// "0-11", "3,7,20-23": the ids in order, or an empty list.
std::vector<int> parseIds(const std::string &text) {
  std::vector<int> ids;
  std::size_t from = 0;
  // The test is <= so that a trailing comma is noticed: in "3," the second round starts at the end
  // of the text, finds an empty part and refuses the whole list.
  while (from <= text.size()) {
    // With no comma left, find gives npos and min turns it into the end of the text, which makes
    // the last part an ordinary one.
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string part = text.substr(from, comma - from);
    const std::size_t dash = part.find('-');
    const int first = parseId(part.substr(0, dash));
    // A single id is a range of one. In "20-23" the part after the dash gives 23; "5-" and "1-2-3"
    // give -1 there, which is below first and so refused along with backward ranges such as "9-3".
    const int last = dash == std::string::npos ? first : parseId(part.substr(dash + 1));
    if (first < 0 || last < first) return {};
    // Repeated ids are kept, so "3,3" puts marker 3 on the sheet twice.
    for (int id = first; id <= last; ++id) ids.push_back(id);
    from = comma + 1;
  }
  return ids;
}

int writeSvg(const std::string &path, double side, double margin, const Content &c) {
  std::ofstream out(path, std::ios::binary);
  out << (c.sheet ? ostrel::marker::sheetSvg(markerDesign, side, margin, c.ids, c.columns)
                  : ostrel::marker::markerSvg(markerDesign, side, margin, c.ids[0]));
  out.close();
  if (!out) {
    std::fprintf(stderr, "ostrel-marker: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// Why a PNG of this ring side and margin cannot be drawn, or nothing.
std::string pictureSizeProblem(double side, double margin, const Content &c) {
  // The whole-number tests come before the limits because writePicture converts both values to int
  // and would silently drop a fraction.
  if (side != std::floor(side)) {
    return "--size " + number(side) + ": a PNG's ring side is a whole number of pixels";
  }
  if (margin != std::floor(margin)) {
    return "--margin " + number(margin) + ": a PNG's margin is a whole number of pixels";
  }
  if (side < 16) return "--size " + number(side) + ": a PNG's ring side is at least 16 pixels";
  if (side + 2 * margin > 16384) {
    return "the picture would be " + number(side + 2 * margin) +
           " pixels wide; at most 16384 (ring side plus twice the margin)";
  }
  // The row count is an integer division rounded up: 7 ids in 3 columns give (7 + 2) / 3 = 3 rows.
  const int count = static_cast<int>(c.ids.size());
  const double columns = std::min(c.columns, count), rows = (count + c.columns - 1) / c.columns;
  if (c.sheet &&
      (columns * (side + 2 * margin) > 16384 || rows * 1.2 * (side + 2 * margin) > 16384))
    return "the sheet would be more than 16384 pixels wide or high: fewer ids, or a smaller --size";
  return {};
}

int writePicture(const std::string &path, double side, double margin, const Content &c) {
  // The casts lose nothing: main calls this only after pictureSizeProblem has found both values
  // whole and the tile at most 16384 pixels wide.
  const int s = static_cast<int>(side), m = static_cast<int>(margin);
  const auto picture = c.sheet ? ostrel::marker::sheetPicture(markerDesign, s, m, c.ids, c.columns)
                               : ostrel::marker::markerPicture(markerDesign, s, m, c.ids[0]);
  const std::string problem = ostrel::imageio::writePng(path, picture);
  if (!problem.empty()) {
    std::fprintf(stderr, "ostrel-marker: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Reads all the options first and only then checks how they combine, so their order on the command
// line does not matter. Defaults that depend on the format or the kind of content wait until both
// are known. A repeated option replaces its earlier value.
int main(int argc, char **argv) {
  // 0 means "not given" for both; parseNumber never accepts it from the user.
  double side = 0, margin = 0;
  std::string output;
  Content content;
  bool idGiven = false, firstIdGiven = false, pageGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(usageText, stdout);
      return 0;
    }
    if (arg == "--size" || arg == "--margin") {
      double &target = arg == "--size" ? side : margin;
      if (i + 1 >= argc || !parseNumber(argv[++i], target)) {
        return usage(arg + " needs a positive number");
      }
    } else if (arg == "--id") {
      const int id = i + 1 < argc ? parseId(argv[++i]) : -1;
      if (id < 0) return usage("--id needs an id from 0 to 255");
      content.ids = {id};
      idGiven = true;
    } else if (arg == "--sheet") {
      content.ids = i + 1 < argc ? parseIds(argv[++i]) : std::vector<int>{};
      if (content.ids.empty())
        return usage("--sheet needs ids from 0 to 255 and ranges, such as 0-11 or 3,7,20-23");
      content.sheet = true;
    } else if (arg == "--board") {
      if (i + 1 >= argc || !parseGrid(argv[++i], content.request.columns, content.request.rows))
        return usage("--board needs columns x rows, such as 4x3 (1 to 64 each)");
      content.board = true;
    } else if (arg == "--gap") {
      char *end = nullptr;
      // Without a value, end stays null and the test below refuses the option. That test is
      // written as !(gap >= 0) because a NaN fails every comparison and would slip through gap <
      // 0.
      content.request.gap = i + 1 < argc ? std::strtod(argv[++i], &end) : -1;
      if (end == nullptr || *end != '\0' || !(content.request.gap >= 0) ||
          !std::isfinite(content.request.gap))
        return usage(
            "--gap needs a number, 0 or more: the paper between neighbouring quiet zones (below 0 "
            "a marker's quiet zone would reach into its neighbour's ring)");
      content.gapGiven = true;
    } else if (arg == "--first-id") {
      const int id = i + 1 < argc ? parseId(argv[++i]) : -1;
      if (id < 0) return usage("--first-id needs an id from 0 to 255");
      content.request.firstId = id;
      firstIdGiven = true;
    } else if (arg == "--page") {
      const auto page = i + 1 < argc ? board::pageSize(argv[++i]) : std::nullopt;
      if (!page) return usage("--page needs A4, A3, A5, letter, legal or WxH in millimetres");
      content.request.page = *page;
      pageGiven = true;
    } else if (arg == "--columns") {
      double columns = 0;
      // parseNumber has already refused zero and negatives, so a whole number that passes is at
      // least 1.
      if (i + 1 >= argc || !parseNumber(argv[++i], columns) || columns != std::floor(columns) ||
          columns > 64)
        return usage("--columns needs a whole number from 1 to 64");
      content.columns = static_cast<int>(columns);
    } else if (!arg.empty() && arg[0] == '-') {
      // Option values are consumed together with their option, so "--gap -1" gets the message
      // about gaps and not this one. An output name that begins with a dash has to be written with
      // a path, as in ./-x.png.
      return usage("unknown option " + arg);
    } else if (output.empty()) {
      output = arg;
    } else {
      return usage("one output file only");
    }
  }
  if (output.empty()) return usage("no output file given");
  // The flags add up as 0 or 1 each, so a sum above 1 means that two kinds of content were asked
  // for.
  if (idGiven + content.sheet + content.board > 1)
    return usage("--id, --sheet and --board: one marker, a sheet or a board, not two of them");
  if (!content.board && (content.gapGiven || firstIdGiven || pageGiven))
    return usage("--gap, --first-id and --page are a board's (--board)");
  const bool svg = endsWith(output, ".svg") || endsWith(output, ".SVG");
  const bool png = endsWith(output, ".png") || endsWith(output, ".PNG");
  if (!svg && !png) return usage("the output " + output + " must end in .png or .svg");
  if (content.board) {
    if (margin != 0)
      return usage(
          "--margin: a board's markers keep the design's quiet zone, a quarter of the "
          "side; --gap sets the paper between them");
    if (png && pageGiven) return usage("--page is a printed board's (SVG); a PNG is the board");
    // Size and gap are settled here, once the format is known. For PNG the default gap is rounded
    // up to whole pixels: a side of 50 gives 12.5 and so 13, while an SVG keeps 12.5 mm.
    content.request.side = side != 0 ? side : (svg ? 40 : 200);
    if (!content.gapGiven)
      content.request.gap = png ? std::ceil(content.request.side / 4) : content.request.side / 4;
    return writeBoard(output, svg, content);
  }
  const bool marginGiven = margin != 0;
  if (side == 0) side = content.sheet ? (svg ? 40 : 200) : (svg ? 100 : 300);
  // The default margin is rounded up for PNG because pictureSizeProblem, called next, refuses a
  // fractional one even when the user never typed it.
  if (!marginGiven)
    margin = png ? std::ceil(side * markerDesign.quietZone) : side * markerDesign.quietZone;
  if (png) {
    const std::string problem = pictureSizeProblem(side, margin, content);
    if (!problem.empty()) return usage(problem);
  }
  // A smaller margin would let the page edge cut into the dot. For PNG the limit has one pixel
  // added and is rounded up, so that it is itself a margin the user can give.
  const double smallestMargin = png ? std::ceil(dotReach() * side + 1) : dotReach() * side;
  if (margin < smallestMargin) {
    return usage("--margin " + number(margin) + " is too small for the dot: at least " +
                 number(smallestMargin) + (png ? " pixels" : " mm") + " for a ring side of " +
                 number(side));
  }
  return svg ? writeSvg(output, side, margin, content)
             : writePicture(output, side, margin, content);
}
