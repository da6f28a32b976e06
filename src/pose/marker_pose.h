// The pose of a printed marker from its eight image corners: undistorted,
// fitted with a homography, resolved between the two planar candidates and
// refined on the reprojection error with the lens model.
#pragma once

#include <optional>

#include "pose/pose_records.h"

namespace ostrel::pose {

// The model corners of a marker of outer side `side`: the outer square at
// +-side/2 in the order the detector reports corners, the inner square at
// +-side * innerSide / 2 of the printed design (core/marker_design.h): +-side/4.
ModelCorners markerModel(double side);

struct MarkerPose {
  RigidPose pose;
  double reprojectionError = 0.0;  // root mean square over the corners, pixels
};

// Nothing when no pose fits: corners that cannot be undistorted, degenerate
// corners, a marker that would lie behind the camera or show the back of
// its sheet (corners in mirrored order), or a best pose whose corners miss
// the observed ones by more than a tenth of the marker's side (root mean
// square).
std::optional<MarkerPose> estimateMarkerPose(const ImageCorners &pixels, const CameraModel &camera,
                                             double side);

}  // namespace ostrel::pose
