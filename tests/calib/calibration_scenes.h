// Synthetic views of a printed board for the calibration and board-pose
// tests and the comparison with OpenCV: known cameras, random board poses
// with tilt, the markers' corners projected here with a lens model written
// independently of the library's, pixel noise, and markers hidden.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calib/board_pose.h"
#include "calib/calibration_records.h"
#include "pose/pose_records.h"

namespace ostrel::testing {

struct TestCamera {
  std::string name;
  int width = 0, height = 0;
  pose::CameraModel camera;
};

// 640 x 480 with a 60 degree horizontal view, no distortion; 1280 x 720
// with a 90 degree view, without and with barrel distortion (k1 -0.25,
// k2 0.08). Principal points a little off the frame's centre.
TestCamera camera60();
TestCamera camera90();
TestCamera camera90Barrel();
// 1280 x 720, 90 degrees, a lens that uses all five coefficients (k3 and
// tangential terms as well): what fixing k3 or the tangential terms costs.
TestCamera camera90FullLens();

// A grid of `columns` x `rows` markers of outer side `side` with `gap`
// between them, the top-left marker's outer corner at the origin.
std::vector<calib::BoardPlacement> gridBoard(int columns, int rows, double side, double gap);

struct SceneOptions {
  int views = 20;
  double noise = 0.1;                       // pixels, standard deviation per coordinate
  double tiltMinDeg = 10, tiltMaxDeg = 50;  // the board's normal against the optical axis
  double fillMin = 0.35, fillMax = 0.8;     // the board's width over the frame's width
  int hideThirdEvery = 2;  // every so many views hide a third of the markers (1: all, 0: none)
  std::uint64_t seed = 1;
};

struct SyntheticView {
  pose::RigidPose truth;                    // board to camera
  std::vector<int> markers;                 // indices of the board's markers seen
  std::vector<pose::ImageCorners> corners;  // their corners, with noise
};

// Views whose seen markers lie wholly inside the frame; each view shows at
// least half of the board's markers before any are hidden.
std::vector<SyntheticView> makeViews(const TestCamera &camera,
                                     const std::vector<calib::BoardPlacement> &board,
                                     const SceneOptions &options);

// Views in which the board faces the camera (tilt zero), for the
// degenerate case.
std::vector<SyntheticView> faceOnViews(const TestCamera &camera,
                                       const std::vector<calib::BoardPlacement> &board, int count,
                                       double noise, std::uint64_t seed);

// The board's corners and their pixels, labelled by marker index.
std::vector<calib::CalibrationView> calibrationViews(
    const std::vector<SyntheticView> &views, const std::vector<calib::BoardPlacement> &board);

// `count` views of `board` (the other scene options at their defaults) as
// calibration takes them.
std::vector<calib::CalibrationView> boardViews(const TestCamera &camera,
                                               const std::vector<calib::BoardPlacement> &board,
                                               int count, double noise, std::uint64_t seed);

// Corrupts a view the way a wrongly identified marker would: the corners of
// `marker` seen where they are, but taken for those of marker `as`.
void misidentify(calib::CalibrationView &view, const std::vector<calib::BoardPlacement> &board,
                 int marker, int as);

// Where a board point appears, by the five-coefficient model written out
// here; nothing behind the camera.
std::optional<Vec2> projectPoint(const pose::CameraModel &camera, const pose::RigidPose &pose,
                                 Vec2 board);

// The difference between two cameras' distortion maps over a grid of
// every 8th pixel of the frame (edges included): each map takes a pixel to
// the displacement the lens gives it, p - K undistort(K^-1 p), in pixels.
// `reach` limits the grid to pixels at most that fraction of the half
// diagonal from the frame's centre (1: the whole frame).
struct MapError {
  double largest = 0.0;
  double rms = 0.0;
};
MapError distortionMapError(const TestCamera &truth, const pose::CameraModel &estimate,
                            double reach = 1.0);

// Degrees between two rotations.
double rotationErrorDeg(const Mat3 &a, const Mat3 &b);

// The rotation turning by `tiltDeg` about the board-plane axis at
// `axisDeg`, after a turn of `spinDeg` about the board's normal.
Mat3 tiltedRotation(double tiltDeg, double axisDeg, double spinDeg);

}  // namespace ostrel::testing
