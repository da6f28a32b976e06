// Rendered frames of the printed marker for the detection tests: grey ring a
// quarter of the side wide, white inside and round it, the black dot off
// corner 0, over white paper unless a test says otherwise.
#pragma once

#include <vector>

#include "detect/detect_markers.h"
#include "render.h"

namespace ostrel::test {

struct Pose {
  double side = 120, rotationDeg = 0, tiltX = 0, tiltY = 0;
  double centerX = 320, centerY = 240;
  double blur = 0.6, noise = 0;
  int id = 0;  // the identity's cells, black (core/marker_ids.h)
};

render::MarkerParams printedMarker(const Pose &pose);
render::MarkerFrame renderPrinted(const Pose &pose);

// detectMarkers on a packed RGB frame with the given options.
std::vector<FoundMarker> detectIn(const render::Frame &frame, DetectOptions options = {},
                                  DetectReport *report = nullptr);

// Largest distance of the found outer and inner corners from the truth, in
// the truth's order (infinity when the order is off by more than that).
double cornerError(const FoundMarker &m, const render::MarkerTruth &truth);

}  // namespace ostrel::test
