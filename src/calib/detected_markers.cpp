/*
 * Observed corners are fitted once, then corrected under the latest fit and fitted again, for a
 * whole calibration or for a single board. Each round replaces the fit that the next round's
 * corrections rest on. A refit that fails ends the loop and leaves the last good result standing.
 */
#include "calib/detected_markers.h"

#include "calib/calibration.h"
#include "calib/line_fit_corners.h"

namespace ostrel::calib {

std::vector<CalibrationView> cornerViews(std::span<const std::vector<SeenMarker>> views) {
  // One entry per input view, even for a view without markers, so indices into the output match
  // those of `views`.
  std::vector<CalibrationView> out(views.size());
  for (std::size_t v = 0; v < views.size(); ++v) {
    for (std::size_t k = 0; k < views[v].size(); ++k) {
      const SeenMarker &m = views[v][k];
      const pose::ModelCorners model = boardCorners(m.placement);
      for (int i = 0; i < pose::cornerCount; ++i) {
        out[v].points.push_back({{model[i].x, model[i].y}, m.corners[i], static_cast<int>(k)});
      }
    }
  }
  return out;
}

CalibrationResult calibrateDetectedMarkers(std::span<const std::vector<SeenMarker>> views,
                                           const CalibrationOptions &options) {
  CalibrationResult result = calibrateCamera(cornerViews(views), options);
  // A full copy, because the rounds replace only the corners and the placements must stay with
  // them.
  std::vector<std::vector<SeenMarker>> corrected(views.begin(), views.end());
  for (int round = 0; round < biasRounds; ++round) {
    if (result.status != CalibrationStatus::calibrated || !bendsLines(result.camera)) break;
    // Each view's corners, corrected under its pose: a used view's from
    // the fit; a view left out (whose bias may be what set it apart) under
    // the board's pose from its last corners, if one fits.
    for (std::size_t v = 0; v < views.size(); ++v) {
      // Relies on the result holding one entry per input view in the same order.
      RigidPose pose = result.views[v].pose;
      if (result.views[v].outcome != ViewOutcome::used) {
        const std::optional<BoardPose> own = estimateBoardPose(corrected[v], result.camera);
        // Without a pose this view keeps the corners of the round before, or the observed ones in
        // the first round.
        if (!own) continue;
        pose = own->pose;
      }
      for (std::size_t k = 0; k < views[v].size(); ++k) {
        // Starts from the observed corners in `views`, not from `corrected`: with a bias of 0.4
        // pixel, correcting the corrected ones would have taken off 0.8 after two rounds.
        corrected[v][k].corners = withoutLineFitBias(result.camera, pose, views[v][k].placement,
                                                     views[v][k].corners);
      }
    }
    CalibrationResult next = calibrateCamera(cornerViews(corrected), options);
    if (next.status != CalibrationStatus::calibrated) break;
    result = std::move(next);
  }
  return result;
}

std::optional<BoardPose> estimateDetectedBoardPose(std::span<const SeenMarker> markers,
                                                   const CameraModel &camera) {
  std::optional<BoardPose> found = estimateBoardPose(markers, camera);
  if (!found || !bendsLines(camera)) return found;
  std::vector<SeenMarker> corrected(markers.begin(), markers.end());
  for (int round = 0; round < biasRounds; ++round) {
    for (std::size_t k = 0; k < markers.size(); ++k) {
      // As in calibration, the correction is worked out afresh from the observed corners, under
      // the newest pose but the same given camera.
      corrected[k].corners =
          withoutLineFitBias(camera, found->pose, markers[k].placement, markers[k].corners);
    }
    std::optional<BoardPose> next = estimateBoardPose(corrected, camera);
    if (!next) break;
    found = std::move(next);
  }
  return found;
}

}  // namespace ostrel::calib
