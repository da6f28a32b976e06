// Calibration and the board's pose from the corners the detector reports:
// both first fit the corners as given, then take the line fits' bias under
// the fitted lens off every corner (line_fit_corners.h) and fit again, until
// the corrections settle (the bias depends on the lens only weakly, so two
// rounds bring it to within a few thousandths of a pixel). Without
// distortion there is no bias and the first fit is the answer.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "calib/board_pose.h"
#include "calib/calibration_records.h"

namespace ostrel::calib {

// Rounds of correction after the first fit.
inline constexpr int biasRounds = 2;

// The views' points for calibrateCamera: each marker's eight corners on the
// board and in the picture, labelled by the marker's place in its view.
std::vector<CalibrationView> cornerViews(std::span<const std::vector<SeenMarker>> views);

CalibrationResult calibrateDetectedMarkers(std::span<const std::vector<SeenMarker>> views,
                                           const CalibrationOptions &options);

std::optional<BoardPose> estimateDetectedBoardPose(std::span<const SeenMarker> markers,
                                                   const CameraModel &camera);

}  // namespace ostrel::calib
