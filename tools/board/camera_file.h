// The camera file: what ostrel-calibrate --json writes and ostrel-detect
// --camera-file, the Python binding and the npm package read. The camera's
// focal lengths, principal point and distortion (k1, k2, p1, p2, k3) for
// frames of the size it names, with how well the calibration fits.
#pragma once

#include <string>
#include <vector>

#include "ostrel/calibration.h"

namespace ostrel::board {

// A view the calibration did not use, or used without some of its markers.
struct ViewNote {
  std::string name;    // "frame 12", or the image's file name
  std::string reason;  // why it was left out, or which markers were
};

// The JSON text of a calibration (one object), naming the views left out.
std::string cameraJson(const ostrel_calibration &calibration, int viewsGiven,
                       const std::vector<ViewNote> &leftOut, const std::string &board);

// What a camera file says: the camera and the frame size, or why it cannot
// be used (not JSON, a number missing or not finite, a focal length not
// above 0).
struct CameraFile {
  ostrel_camera camera{};
  int width = 0, height = 0;  // 0: not said
  std::string problem;        // empty when usable
};
CameraFile parseCameraJson(const std::string &text);
CameraFile readCameraFile(const std::string &path);

}  // namespace ostrel::board
