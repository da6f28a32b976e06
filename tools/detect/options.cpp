#include "options.h"

namespace ostrel::detect {

const char *const usageText =
    "usage: ostrel-detect [--json] [--overlay FILE|FOLDER] [--profile] IMAGE|FOLDER...\n"
    "\n"
    "Finds the marker in each image (PNG, JPEG, PPM/PGM/PBM/PAM) and prints one\n"
    "line per file: the outer corners, counter-clockwise from the corner by the\n"
    "dot, and the matching inner corners. A folder stands for every image in it.\n"
    "\n"
    "  --json            one JSON object per line instead of text\n"
    "  --overlay PATH    write the frame with the corners drawn on it as PNG: to\n"
    "                    PATH for one image, else into the folder PATH as\n"
    "                    NAME-overlay.png\n"
    "  --profile         time each stage of the detection\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 when every file was read and searched (found or not), 1 when\n"
    "a file could not be used, 2 for a wrong command line.\n";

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
