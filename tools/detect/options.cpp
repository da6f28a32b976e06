#include "options.h"

#include <cstdlib>

namespace ostrel::detect {

const char *const usageText =
    "usage: ostrel-detect [OPTIONS] IMAGE|VIDEO|FOLDER...\n"
    "\n"
    "Finds the marker in each image (PNG, JPEG, PPM/PGM/PBM/PAM) and in each frame\n"
    "of a video (MP4, MKV, AVI, MJPEG, ... through FFmpeg), and prints one line per\n"
    "image or frame: the outer corners, counter-clockwise from the corner by the\n"
    "dot, and the matching inner corners. Files are recognised by their content;\n"
    "a folder stands for every image and video in it.\n"
    "\n"
    "  --json            one JSON object per line instead of text\n"
    "  --overlay PATH    write the frame with the corners drawn on it: to PATH for\n"
    "                    one input (PNG or JPEG for an image, MP4, MKV, AVI...\n"
    "                    for a video), else into the folder PATH as\n"
    "                    NAME-overlay.png or NAME-overlay.mp4\n"
    "  --start N|Ts      in videos, begin at frame N (0 is the first) or at T seconds\n"
    "  --every N         in videos, search every Nth frame from the start\n"
    "  --frames N        in videos, search at most N frames\n"
    "  --profile         time each stage of the detection\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 when every file was read and searched (found or not), 1 when\n"
    "a file could not be used, 2 for a wrong command line.\n";

namespace {

// A whole number of at least 1, or 0 when `text` is not one.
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyFiles || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--profile") {
      o.profile = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--every" || arg == "--frames" || arg == "--start") {
      if (i + 1 >= argc) return {o, arg + " needs a number"};
      const std::string value = argv[++i];
      if (arg == "--start") {
        const std::string problem = parseStart(value, o.sampling);
        if (!problem.empty()) return {o, problem};
      } else {
        const long count = positiveCount(value);
        if (count == 0) return {o, arg + " " + value + ": not a whole number of at least 1"};
        (arg == "--every" ? o.sampling.every : o.sampling.frames) = count;
      }
    } else if (arg == "--overlay" || arg.rfind("--overlay=", 0) == 0) {
      if (arg == "--overlay") {
        if (i + 1 >= argc) return {o, "--overlay needs a file or folder"};
        o.overlay = argv[++i];
      } else {
        o.overlay = arg.substr(10);
      }
      if (o.overlay.empty()) return {o, "--overlay needs a file or folder"};
    } else {
      return {o, "unknown option " + arg};
    }
  }
  if (!o.help && o.inputs.empty()) return {o, "no image given"};
  return parsed;
}

}  // namespace ostrel::detect
