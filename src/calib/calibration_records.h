// The plain records of a camera calibration: what each view saw, the
// options, and what came out (the camera, how well it fits, which views and
// markers were used, and how well the views cover the frame).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pose/pose_records.h"

namespace ostrel::calib {

// One point of the board and where a view saw it. `marker` labels the
// marker the point belongs to (any number; the board's index or id), so
// that a wrongly identified marker can be left out as a whole.
struct PointMatch {
  Vec2 board;  // on the board's plane, z = 0
  Vec2 pixel;
  int marker = -1;
};

struct CalibrationView {
  std::vector<PointMatch> points;
};

// Whether a lens term beyond k1 and k2 is estimated: always, never (held
// at zero), or when the views show it. `whenSignificant` fits with the
// term, refits with it held at zero, and keeps it only when that raises the
// squared error by more than chance would at the 0.1 % level (a
// likelihood-ratio test: chi-square with one degree of freedom for k3, two
// for p1 and p2, the noise variance taken from the residuals with every
// term free). A free k3 that the lens does not need bends the map where few
// points constrain it (the frame's corners); a needed k3 held at zero
// leaves a lens error of many pixels there. The test tells the two apart
// (docs/calibration.md).
enum class LensTerm { whenSignificant, estimated, fixed };

struct CalibrationOptions {
  int width = 0, height = 0;  // the frame, pixels
  LensTerm k3 = LensTerm::whenSignificant;
  LensTerm tangential = LensTerm::whenSignificant;  // p1, p2
};

enum class CalibrationStatus {
  calibrated,
  invalidInput,     // no frame size, or points that are not finite
  tooFewViews,      // fewer usable views than minimumViews
  tooFewPoints,     // too few views with at least minimumPointsPerView points
  degenerateViews,  // the views leave the focal length undetermined (all face-on, or parallel)
  noFit,            // the refinement found no camera that fits the views
};

enum class ViewOutcome {
  used,
  tooFewPoints,          // fewer than minimumPointsPerView points (after markers were left out)
  degenerateHomography,  // its points span no plane (all on one line, coincident)
  noPose,                // no pose of the board fits it under the closed-form camera
  disagrees,             // its error under the joint fit is far above the other views'
};

struct ViewReport {
  ViewOutcome outcome = ViewOutcome::used;
  double rms = 0.0;  // over its kept points under the final camera and its last pose, pixels
  int pointsUsed = 0;
  pose::RigidPose pose;  // board to camera, when used
};

// A marker of a view whose points were left out.
struct DroppedMarker {
  int view = 0;
  int marker = 0;
  double rms = 0.0;  // its reprojection error under the final fit, pixels
};

// Whether the used views give the solver enough to work with; the tool
// warns when `coversFrame` or `tiltsEnough` is false.
struct Coverage {
  int cellsCovered = 0;      // of the 4 x 4 grid of equal frame cells, cells with a point
  double cellShare = 0.0;    // cellsCovered / 16
  double radialReach = 0.0;  // farthest point from the frame's centre over the half diagonal
  double tiltMinDeg = 0.0, tiltMedianDeg = 0.0, tiltMaxDeg = 0.0;  // board normal to optical axis
  double normalSpreadDeg = 0.0;  // largest angle between two views' board normals
  bool coversFrame = false;      // cellShare >= 0.75 and radialReach >= 0.8
  bool tiltsEnough = false;      // normalSpreadDeg >= 20 and tiltMedianDeg >= 10
};

struct CalibrationResult {
  CalibrationStatus status = CalibrationStatus::invalidInput;
  std::string message;  // the reason, when refused
  pose::CameraModel camera;
  double rms = 0.0;  // root mean square reprojection error over every used point, pixels
  int viewsUsed = 0;
  int pointsUsed = 0;
  double conditioning = 0.0;  // of the closed-form start (see ClosedFormCamera)
  // One standard error of each camera parameter (fx, fy, cx, cy, k1, k2,
  // p1, p2, k3), from the fit's covariance and its residuals; zero for a
  // term held at zero.
  std::array<double, 9> standardErrors{};
  bool k3Estimated = false;          // false: k3 held at zero
  bool tangentialEstimated = false;  // false: p1 and p2 held at zero
  std::vector<ViewReport> views;     // one per view given
  std::vector<DroppedMarker> droppedMarkers;
  Coverage coverage;
};

}  // namespace ostrel::calib
