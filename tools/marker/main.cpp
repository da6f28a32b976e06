// ostrel-marker: writes the printable marker, or a sheet of several ids, as
// PNG or SVG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/marker_design.h"
#include "core/marker_ids.h"
#include "marker_png.h"
#include "marker_svg.h"
#include "write_png.h"

namespace {

using ostrel::markerDesign;

const char *const usageText =
    "usage: ostrel-marker [--id N | --sheet IDS] [--size N] [--margin N] OUTPUT.png|OUTPUT.svg\n"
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
    "               200 on a sheet), millimetres for SVG (default 100; 40 on a\n"
    "               sheet, which puts 0-11 on an A4 page)\n"
    "  --margin N   quiet zone on each side, same unit (default size / 4; at\n"
    "               least 0.17 x size, which the dot needs)\n";

int usage(const std::string &problem) {
  std::fprintf(stderr, "ostrel-marker: %s\n\n%s", problem.c_str(), usageText);
  return 2;
}

bool endsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool parseNumber(const char *text, double &value) {
  char *end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value) && value > 0;
}

// `value` as the user would write it: 2.5, 300, 0.125.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The dot reaches this far beyond the outer square, in units of its side.
double dotReach() { return -markerDesign.dotOffset() + markerDesign.dotRadius; }

// What to print: one marker, or a sheet of several.
struct Content {
  std::vector<int> ids{0};
  bool sheet = false;
  int columns = 3;
};

// An id, 0 to 255, or -1.
int parseId(const std::string &text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int id = std::atoi(text.c_str());
  return id < ostrel::markerIdCount ? id : -1;
}

// "0-11", "3,7,20-23": the ids in order, or an empty list.
std::vector<int> parseIds(const std::string &text) {
  std::vector<int> ids;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string part = text.substr(from, comma - from);
    const std::size_t dash = part.find('-');
    const int first = parseId(part.substr(0, dash));
    const int last = dash == std::string::npos ? first : parseId(part.substr(dash + 1));
    if (first < 0 || last < first) return {};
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
  const int count = static_cast<int>(c.ids.size());
  const double columns = std::min(c.columns, count), rows = (count + c.columns - 1) / c.columns;
  if (c.sheet &&
      (columns * (side + 2 * margin) > 16384 || rows * 1.2 * (side + 2 * margin) > 16384))
    return "the sheet would be more than 16384 pixels wide or high: fewer ids, or a smaller --size";
  return {};
}

int writePicture(const std::string &path, double side, double margin, const Content &c) {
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

int main(int argc, char **argv) {
  double side = 0, margin = 0;
  std::string output;
  Content content;
  bool idGiven = false;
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
    } else if (arg == "--columns") {
      double columns = 0;
      if (i + 1 >= argc || !parseNumber(argv[++i], columns) || columns != std::floor(columns) ||
          columns > 64)
        return usage("--columns needs a whole number from 1 to 64");
      content.columns = static_cast<int>(columns);
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (output.empty()) {
      output = arg;
    } else {
      return usage("one output file only");
    }
  }
  if (output.empty()) return usage("no output file given");
  if (idGiven && content.sheet) return usage("--id and --sheet: one marker or a sheet, not both");
  const bool svg = endsWith(output, ".svg") || endsWith(output, ".SVG");
  const bool png = endsWith(output, ".png") || endsWith(output, ".PNG");
  if (!svg && !png) return usage("the output " + output + " must end in .png or .svg");
  const bool marginGiven = margin != 0;
  if (side == 0) side = content.sheet ? (svg ? 40 : 200) : (svg ? 100 : 300);
  if (!marginGiven)
    margin = png ? std::ceil(side * markerDesign.quietZone) : side * markerDesign.quietZone;
  if (png) {
    const std::string problem = pictureSizeProblem(side, margin, content);
    if (!problem.empty()) return usage(problem);
  }
  const double smallestMargin = png ? std::ceil(dotReach() * side + 1) : dotReach() * side;
  if (margin < smallestMargin) {
    return usage("--margin " + number(margin) + " is too small for the dot: at least " +
                 number(smallestMargin) + (png ? " pixels" : " mm") + " for a ring side of " +
                 number(side));
  }
  return svg ? writeSvg(output, side, margin, content)
             : writePicture(output, side, margin, content);
}
