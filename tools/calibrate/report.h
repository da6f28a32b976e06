// What ostrel-calibrate tells: the camera and how well it fits as text or
// as the camera file, the views left out by name, and the warnings on the
// views' coverage and tilt.
#pragma once

#include <string>
#include <vector>

#include "camera_file.h"
#include "ostrel/calibration.h"
#include "views.h"

namespace ostrel::calibrate {

// The views left out, and the used views some of whose markers were, each
// with the reason, in the order of the views.
std::vector<board::ViewNote> leftOut(const Views &views,
                                     const std::vector<ostrel_view_report> &reports);

// The result as the lines of text the tool prints.
std::string resultText(const ostrel_calibration &c, int viewsGiven);

// Warnings when the views do not cover the frame or do not tilt enough:
// what the user can change, and how (empty lines: no warning).
std::vector<std::string> coverageWarnings(const ostrel_calibration &c);

// Every view's outcome, for --verbose.
std::string viewText(const View &view, const ostrel_view_report &report);

}  // namespace ostrel::calibrate
