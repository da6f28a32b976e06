// The command line of ostrel-detect.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame_sampling.h"
#include "validated_detector.h"

namespace ostrel::detect {

struct Options {
  bool json = false;                // JSON lines instead of text
  bool profile = false;             // the time of the mode's library call
  bool compat = false;              // findPattern's answer instead of the validated markers
  bool verbose = false;             // also list what a folder held that was skipped
  SearchLimits limits;              // --min-score and --budget
  std::optional<PoseRequest> pose;  // --camera (or --camera-file) and --side: each marker's pose
  int cameraWidth = 0, cameraHeight = 0;  // the frame size a camera file is for (0: not said)
  std::string overlay;                    // file or folder for overlays; empty: none
  FrameSampling sampling;                 // which frames of a video are searched
  std::vector<std::string> inputs;        // image files and folders, in the given order
  bool help = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // set when the command line is wrong
};

ParsedOptions parseOptions(int argc, const char *const *argv);

extern const char *const usageText;

}  // namespace ostrel::detect
