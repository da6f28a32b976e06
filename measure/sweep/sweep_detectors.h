// The detectors the sweep compares, behind one shape: each takes a frame of
// its own marker's scene and answers quadrilaterals (outer corners in the
// image, in the detector's order, with the marker's id where it has one),
// timing only its own detection call on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "marker_patterns.h"
#include "render.h"

namespace ostrel::sweep {

enum class MarkerKind { ostrel, aruco, apriltag };

struct Answer {
  std::array<render::PointF, 4> outer;
  std::array<render::PointF, 4> inner;  // this library's detectors only
  bool hasInner = false;
  int id = -1;  // ostrel_detect: -1 when the cells could not be read
};

struct Detection {
  std::vector<Answer> answers;
  double seconds = 0.0;
};

// What ostrel_detect reports of its last call: the work units it spent and
// whether its work budget ran out.
struct WorkReport {
  std::int64_t work = 0;
  bool budgetSpent = false;
};

struct Detector {
  std::string name;
  std::string key;  // a short name without spaces, for benchmark names

  MarkerKind kind = MarkerKind::ostrel;
  CornerPlan plan = ostrelCorners;  // plane corner of each reported corner
  std::function<Detection(const render::Frame &)> detect;
  // ostrel_detect only (null for the others): the report of the last
  // detection, read apart from `detect` so that its timing stays the call's.
  std::function<WorkReport()> lastWork;
};

Detector findPatternDetector();
Detector ostrelDetectDetector();
// Default parameters; `refineCorners` adds OpenCV's sub-pixel corner refinement.
Detector arucoDetector(bool refineCorners = false);
Detector apriltagDetector();

}  // namespace ostrel::sweep
