// The board's pose beside the single markers' poses on the same synthetic
// views: the errors of each against the truth. Shared by the board-pose
// tests and the calibration comparison's table.
#pragma once

#include <vector>

#include "calibration_scenes.h"

namespace ostrel::testing {

struct PoseErrors {
  std::vector<double> boardRotationDeg, boardTranslation;    // one per view with a board pose
  std::vector<double> markerRotationDeg, markerTranslation;  // one per seen marker with a pose
  int boardsRefused = 0, markersRefused = 0;
};

// The board marker a seen marker is taken for: itself, or for the first
// `misread` markers of a view the marker five places on (as a wrongly
// identified marker would be).
int placementFor(const SyntheticView &view, std::size_t seen, int misread, std::size_t boardSize);

// Translation errors are relative: |t - t_true| / |t_true|, the board's at
// its origin, a marker's at its centre. Misread markers are left out of the
// single markers' figures.
PoseErrors boardPoseSweep(const TestCamera &camera, const std::vector<calib::BoardPlacement> &board,
                          const SceneOptions &options, int misread = 0);

double median(std::vector<double> values);

}  // namespace ostrel::testing
