// Marker poses with known truth for the pose tests: a camera, a rotation
// and translation, and the pixels where the marker's eight corners appear,
// projected here independently of the library's lens code.
#pragma once

#include <array>
#include <string>

#include "ostrel/detector.h"

namespace ostrel::testing {

struct KnownPose {
  std::string name;
  ostrel_camera camera{};
  double side = 0.0;
  double rotation[9] = {};
  double translation[3] = {};
};

// A camera of 640 x 480 with the given lens.
ostrel_camera camera640(std::array<double, 5> distortion = {0, 0, 0, 0, 0});

// Rotation: about z by `turnDeg`, then tilted about the marker's x and y
// axes (a marker facing the camera has the identity).
KnownPose makePose(std::string name, const ostrel_camera &camera, double side, double turnDeg,
                   double tiltXDeg, double tiltYDeg, double x, double y, double z);

// The marker's corners in pixels, outer then inner, in the detector's order.
ostrel_marker projectCorners(const KnownPose &pose);

// Degrees between two rotations.
double rotationErrorDeg(const double *a, const double *b);
// |a - b| / |b| for the translations.
double translationError(const double *a, const double *b);

}  // namespace ostrel::testing
