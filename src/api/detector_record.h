// The detector object behind the ostrel_ functions: everything one
// detection uses, so that detectors never share mutable state. The three
// functions of ostrel.h run on one detector of their own.
#pragma once

#include "api/pattern_workspace.h"
#include "detect/detect_types.h"
#include "detect/detect_workspace.h"
#include "ostrel/detector.h"

struct ostrel_detector {
  ostrel::PatternWorkspace pattern;  // findPattern's pipeline
  ostrel::DetectWorkspace detect;    // ostrel_detect's buffers and lists
  ostrel::DetectReport lastReport;   // what the last ostrel_detect did
};
