// The views of a calibration: every image given, and frames of each video
// that show the board, each with the markers ostrel_detect found in it.
#pragma once

#include <string>
#include <vector>

#include "inputs.h"
#include "options.h"
#include "ostrel/detector.h"

namespace ostrel::calibrate {

struct View {
  std::string name;                    // the image's path, or "VIDEO frame N"
  std::vector<ostrel_marker> markers;  // as ostrel_detect found them
  int onBoard = 0;                     // of those, markers whose id is on the board
};

struct Views {
  std::vector<View> views;
  int width = 0, height = 0;          // the frames' size (all views share it)
  std::vector<std::string> problems;  // inputs that could not be used, and why
  std::vector<std::string> notes;     // what the videos gave, for the user
};

// Reads and searches every input (a progress bar on a terminal's stderr
// for videos and for many images): images are views whatever they show;
// of a video's frames, those with at least two of the board's markers are
// candidates, and at most `options.views` of them, spread evenly over the
// candidates, become views.
Views collectViews(const detect::InputList &inputs, const std::vector<ostrel_board_marker> &board,
                   const Options &options, bool toTerminal);

}  // namespace ostrel::calibrate
