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

// The printed face looks along the marker's -z: the camera sees it only
// from the side that axis points to. Corners in mirrored order fit the back
// of the sheet, which no camera sees through the paper.
bool showsPrintedFace(const RigidPose &p);

// The mean side of the outer square in the image, pixels.
double outerSideInImage(const ImageCorners &corners);

// A pose whose corners land, on average, more than this fraction of the
// marker's side from the observed ones explains nothing: the corners are
// not the view of a square (misordered, or not a marker at all).
inline constexpr double largestFittingError = 0.1;

// Nothing when no pose fits: corners that cannot be undistorted, degenerate
// corners, a marker that would lie behind the camera or show the back of
// its sheet (corners in mirrored order), or a best pose whose corners miss
// the observed ones by more than a tenth of the marker's side (root mean
// square).
std::optional<MarkerPose> estimateMarkerPose(const ImageCorners &pixels, const CameraModel &camera,
                                             double side);

}  // namespace ostrel::pose
