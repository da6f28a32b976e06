// Runs the library on rendered frames and compares its corners with the
// renderer's ground truth.
#pragma once

#include <array>
#include <cstdint>

#include "render.h"
#include "support/untouched_outputs.h"

namespace ostrel::test {

// findPattern's answer and its outputs, preset before the call.
struct Detection : PresetCorners {
  std::int32_t found = 0;
};

// One complete initOstrel / findPattern / finishOstrel round on the frame.
Detection detect(const render::Frame &frame);

struct Verdict {
  bool found = false;
  double outerError = 0.0;        // largest distance of outputs 0-3 from the nearest outer corner
  double innerError = 0.0;        // the same for outputs 4-7 and the inner corners
  bool dotFirst = false;          // output 0 is nearest to the dotted corner
  bool sameOrder = false;         // output i (and 4 + i) is nearest to truth corner i
  bool counterClockwise = false;  // outputs 0-3 turn counter-clockwise on the image
  bool correct(double tolerance) const {
    return found && outerError <= tolerance && innerError <= tolerance && dotFirst && sameOrder &&
           counterClockwise;
  }
};

Verdict judge(const Detection &d, const render::MarkerTruth &truth);

}  // namespace ostrel::test
