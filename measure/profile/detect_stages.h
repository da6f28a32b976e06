// The stages of ostrel_detect timed one by one: the grey plane, the tile
// thresholds, the dark regions, then the candidates (each region's outline,
// quadrilateral, sub-pixel sides and the check against the design), and the
// whole call through the C interface for comparison.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "stage_timing.h"

namespace ostrel::profile {

struct DetectProfile {
  std::vector<StageTime> stages;  // in the order the call runs them, then the whole call
  int markers = 0;                // what the staged run found
  std::string mismatch;           // set when the staged run and the call disagree
};

// The candidates stage is the staged run's detection less its first three
// stages, each timed on its own: it runs inside one function with them.
DetectProfile profileDetect(const imageio::RgbImage &frame, int runs);

}  // namespace ostrel::profile
