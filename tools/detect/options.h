// The command line of ostrel-detect.
#pragma once

#include <string>
#include <vector>

#include "frame_sampling.h"

namespace ostrel::detect {

struct Options {
  bool json = false;                // JSON lines instead of text
  bool profile = false;             // per-stage timings
  std::string overlay;              // file or folder for overlays; empty: none
  FrameSampling sampling;           // which frames of a video are searched
  std::vector<std::string> inputs;  // image files and folders, in the given order
  bool help = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // set when the command line is wrong
};

ParsedOptions parseOptions(int argc, const char *const *argv);

extern const char *const usageText;

}  // namespace ostrel::detect
