// Where the detector puts a marker's corners when the lens bends its sides.
// The detection fits a straight line to edge points across the middle of
// each side (from 12 % to 88 % of the way along, one point every two pixels,
// 10 to 40 of them) and takes the corners where neighbouring lines meet
// (detect/edge_refine.h). A lens with distortion images the printed straight
// sides as curves, so those corners miss the corners' true images by up to a
// pixel under strong barrel distortion, always towards the same side: a bias
// that calibration and the board's pose would otherwise fit as a lens that
// is not there. Here the same construction is run on the sides' images under
// a camera and a pose, so that the bias can be taken off the observed
// corners. Without distortion straight sides stay straight and the bias is
// zero.
#pragma once

#include <optional>

#include "calib/board_pose.h"

namespace ostrel::calib {

// The eight corners as the detector's straight lines put them on the
// marker's image (the outer four, then the inner four); nothing when a
// corner lies behind the camera or two sides are parallel in the image.
std::optional<pose::ImageCorners> lineFitCorners(const CameraModel &camera, const RigidPose &pose,
                                                 const BoardPlacement &placement);

// `observed` with the line fits' bias under `camera` and `pose` taken off:
// observed - (lineFitCorners - the corners' true images). Unchanged for a
// camera without distortion, or where the bias cannot be worked out.
pose::ImageCorners withoutLineFitBias(const CameraModel &camera, const RigidPose &pose,
                                      const BoardPlacement &placement,
                                      const pose::ImageCorners &observed);

// Whether the camera has any distortion term (and so bends straight lines).
bool bendsLines(const CameraModel &camera);

}  // namespace ostrel::calib
