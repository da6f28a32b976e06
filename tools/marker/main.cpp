// ostrel-marker: writes the printable marker as PNG or SVG.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "marker_design.h"
#include "marker_png.h"
#include "marker_svg.h"
#include "write_png.h"

namespace {

using ostrel::marker::markerDesign;

const char *const usageText =
    "usage: ostrel-marker [--size N] [--margin N] OUTPUT.png|OUTPUT.svg\n"
    "\n"
    "Writes the marker: a grey square ring with a dark dot off one corner, on\n"
    "white with a quiet zone round it. Print it at any size; docs/marker.md gives\n"
    "the design, how to print it, and the sizes and distances that work.\n"
    "\n"
    "  --size N     side of the ring's outer square: pixels for PNG (default 300),\n"
    "               millimetres for SVG (default 100)\n"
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

int writeSvg(const std::string &path, double side, double margin) {
  std::ofstream out(path, std::ios::binary);
  out << ostrel::marker::markerSvg(markerDesign, side, margin);
  out.close();
  if (!out) {
    std::fprintf(stderr, "ostrel-marker: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// Why a PNG of this ring side and margin cannot be drawn, or nothing.
std::string pictureSizeProblem(double side, double margin) {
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
  return {};
}

int writePicture(const std::string &path, double side, double margin) {
  const auto picture =
      ostrel::marker::markerPicture(markerDesign, static_cast<int>(side), static_cast<int>(margin));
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
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (output.empty()) {
      output = arg;
    } else {
      return usage("one output file only");
    }
  }
  if (output.empty()) return usage("no output file given");
  const bool svg = endsWith(output, ".svg") || endsWith(output, ".SVG");
  const bool png = endsWith(output, ".png") || endsWith(output, ".PNG");
  if (!svg && !png) return usage("the output " + output + " must end in .png or .svg");
  const bool marginGiven = margin != 0;
  if (side == 0) side = svg ? 100 : 300;
  if (!marginGiven)
    margin = png ? std::ceil(side * markerDesign.quietZone) : side * markerDesign.quietZone;
  if (png) {
    const std::string problem = pictureSizeProblem(side, margin);
    if (!problem.empty()) return usage(problem);
  }
  const double smallestMargin = png ? std::ceil(dotReach() * side + 1) : dotReach() * side;
  if (margin < smallestMargin) {
    return usage("--margin " + number(margin) + " is too small for the dot: at least " +
                 number(smallestMargin) + (png ? " pixels" : " mm") + " for a ring side of " +
                 number(side));
  }
  return svg ? writeSvg(output, side, margin) : writePicture(output, side, margin);
}
