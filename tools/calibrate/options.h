// The command line of ostrel-calibrate.
#pragma once

#include <string>
#include <vector>

#include "frame_sampling.h"

namespace ostrel::calibrate {

struct Options {
  std::string board;                // the board's layout (board.json)
  std::vector<std::string> inputs;  // images, videos and folders of them, in order
  bool json = false;                // the camera file on stdout instead of text
  int views = 40;                   // most views taken from videos
  detect::FrameSampling sampling;   // which frames of a video are looked at
  bool verbose = false;             // every view's outcome, and what folders skipped
  bool help = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // set when the command line is wrong
};

ParsedOptions parseOptions(int argc, const char *const *argv);

extern const char *const usageText;

}  // namespace ostrel::calibrate
