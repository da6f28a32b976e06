// The stages of findPattern timed one by one, two ways: as the library runs
// them (the fused filter chain straight into the trace buffer, then the
// contour search and the pairing), and in their straightforward form from
// the reference library (grey, smoothing, edges, dilation, erosion, the
// shape search, the pairing), each a full pass of its own; and the whole
// findPattern call for comparison. Both runs' corners are checked against
// the call's answer, so a profile always describes the detection reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "stage_timing.h"

namespace ostrel::profile {

struct PatternProfile {
  std::vector<StageTime> library;    // fused chain, search, then the whole call
  std::vector<StageTime> reference;  // the straightforward stages in order
  bool found = false;                // findPattern found the marker
  std::string mismatch;              // set when a staged run and the call disagree
};

PatternProfile profilePattern(const imageio::RgbImage &frame, int runs);

}  // namespace ostrel::profile
