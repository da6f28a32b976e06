// The pose of a printed board of several markers from all of their corners
// together. Markers whose corners disagree with the rest (a marker
// identified wrongly lies elsewhere on the board than where it is seen) are
// left out: of the poses fitted to each marker alone and to all markers
// together, the one under which the median of the markers' root mean square
// reprojection errors is smallest keeps every marker whose error is at most
// max(3 x that median, 1 pixel); the pose is then refitted to the kept
// markers and the rule applied again under it (the median taken over the
// kept markers) until the kept set no longer changes, at most five fits
// (robust_plane_pose.h).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "calib/board_projection.h"

namespace ostrel::calib {

// Where a marker lies on the board: the centre of its outer square and its
// outer side, in the board's plane (x right, y down as printed, z = 0 on
// the sheet). Its corner i lies at pose::markerModel(side)[i] + (x, y).
struct BoardPlacement {
  double x = 0.0, y = 0.0;
  double side = 0.0;
};

// One detected marker: its eight image corners (outer four in the
// detector's order, then inner four) and its place on the board.
struct SeenMarker {
  pose::ImageCorners corners;
  BoardPlacement placement;
};

struct BoardPose {
  RigidPose pose;                // board coordinates to camera coordinates
  double reprojectionError = 0;  // root mean square over the used corners, pixels
  std::vector<int> usedMarkers;  // indices into the markers given, ascending
};

// A marker's eight corners on the board.
pose::ModelCorners boardCorners(const BoardPlacement &placement);

// Nothing when no pose fits: no marker whose corners can be undistorted,
// degenerate corners, a board behind the camera or seen from the back of
// its sheet, or a pose whose used corners miss the observed ones by more
// than a tenth of the used markers' mean outer side in the image (root mean
// square). With fewer than three markers none can be left out: two
// disagreeing markers have no majority.
std::optional<BoardPose> estimateBoardPose(std::span<const SeenMarker> markers,
                                           const CameraModel &camera);

}  // namespace ostrel::calib
