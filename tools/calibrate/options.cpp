/*
 * Holds the help text and turns the command line into Options. One pass goes from left to right,
 * setting options as they come and gathering the other words as files; after it, the first file is
 * taken as the board and the rest as inputs, so options may stand anywhere among them. The first
 * mistake ends the pass with a sentence in `error`, and the options beside it are then incomplete.
 */
#include "options.h"

#include <cstdlib>

namespace ostrel::calibrate {

// The default of 40 written here repeats the initial value of Options::views; change both
// together.
const char *const usageText =
    "usage: ostrel-calibrate [OPTIONS] BOARD.json IMAGE|VIDEO|FOLDER...\n"
    "\n"
    "Calibrates the camera from pictures of a board printed by ostrel-marker\n"
    "--board (BOARD.json is the layout it wrote beside the picture): finds the\n"
    "board's markers in each image and video frame, and prints the focal\n"
    "lengths fx, fy and principal point cx, cy in pixels, the distortion k1,\n"
    "k2, p1, p2, k3, the root mean square reprojection error and the views\n"
    "used. Views that disagree with the rest are left out and named, as are\n"
    "markers read as an id the board places elsewhere. Tilt the board by 20\n"
    "to 50 degrees about different axes and bring it into every part of the\n"
    "frame: the tool warns when the views do not cover the frame or tilt\n"
    "enough, and refuses views that all face the camera.\n"
    "\n"
    "  --json        the camera file instead of text, as JSON on standard output:\n"
    "                ostrel-detect --camera-file reads it, and so do the Python,\n"
    "                C# and JavaScript packages\n"
    "  --views N     from videos, take at most N of the frames that show the\n"
    "                board, spread evenly over them (default 40; images are all\n"
    "                taken)\n"
    "  --start N|Ts  in videos, begin at frame N or at T seconds\n"
    "  --every N     in videos, look at every Nth frame\n"
    "  --frames N    in videos, look at most at N frames\n"
    "  --verbose     every view's outcome, and the files of a folder skipped\n"
    "  -h, --help    show this text\n"
    "\n"
    "Exit status: 0 calibrated, 1 refused (too few views, views that leave the\n"
    "focal length undetermined, no board found) or an input unusable, 2 for a\n"
    "wrong command line or board file.\n";

namespace {

// Gives 0 for text that is no valid count, which is free for this since 0 itself is refused.
// strtol must have used the whole text: "12" gives 12, while "12x" and "-3" give 0. Empty text
// needs its own test, because there too strtol stops at the terminator.
long positiveCount(const std::string &text) {
  char *end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

ParsedOptions parseOptions(int argc, const char *const *argv) {
  ParsedOptions parsed;
  Options &o = parsed.options;
  bool onlyFiles = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" a word starting with a dash is a file as well, so a picture named "-1.png" can be
    // given.
    if (onlyFiles || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--views" || arg == "--every" || arg == "--frames" || arg == "--start") {
      // The next word is taken as the value whatever it looks like: in "--views --json" the value
      // is "--json", which is then refused as a number.
      if (i + 1 >= argc) return {o, arg + " needs a number"};
      const std::string value = argv[++i];
      // --start takes a frame or a time, so it has a parser of its own and must skip the
      // whole-number test below.
      if (arg == "--start") {
        const std::string problem = detect::parseStart(value, o.sampling);
        if (!problem.empty()) return {o, problem};
        continue;
      }
      const long count = positiveCount(value);
      if (count == 0) return {o, arg + " " + value + ": not a whole number of at least 1"};
      if (arg == "--views") {
        if (count < 3) return {o, "--views " + value + ": a calibration needs at least 3 views"};
        // The cap keeps the conversion from long to int in range.
        o.views = count > 100000 ? 100000 : static_cast<int>(count);
      } else {
        (arg == "--every" ? o.sampling.every : o.sampling.frames) = count;
      }
    } else {
      return {o, "unknown option " + arg};
    }
  }
  // Help is honoured once the whole line has been read: it needs no files, but a wrong option
  // anywhere on the line still comes first.
  if (o.help) return parsed;
  if (files.empty()) return {o, "no board layout given (BOARD.json, from ostrel-marker --board)"};
  // A single file is the board layout, which leaves nothing to search.
  if (files.size() == 1) return {o, "no image, video or folder of the board given"};
  o.board = files[0];
  o.inputs.assign(files.begin() + 1, files.end());
  return parsed;
}

}  // namespace ostrel::calibrate
