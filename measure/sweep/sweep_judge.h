// The sweep's rule for a right answer, shared by the standard scenes and the
// hard families: an answer of the drawn id whose four outer corners all lie
// within max(4 px, 6 % of the marker's side) of the truth, each corner the
// plane corner the detector's order says. The truth is a map from the
// marker's plane to the frame, so that bent scenes (lens, rolling shutter)
// and corners outside the frame are judged alike.
#pragma once

#include <cstdint>
#include <functional>

#include "sweep_detectors.h"

namespace ostrel::sweep {

// The frame position of plane point (u, v).
using TruthMap = std::function<render::PointF(double u, double v)>;

// How far a corner may be from the truth for a marker of mean side `side`.
double cornerTolerance(double side);

struct Judgement {
  bool answered = false, correct = false;
  const Answer *answer = nullptr;  // the correct one, into `found`
  double errors[4] = {};           // its corners' distances from the truth
};

// `id` < 0: an answer of any id (this library's plain marker is id 0, and
// the id family judges the id apart).
Judgement judge(const Detector &d, const Detection &found, const TruthMap &truth, double side,
                int id);

// The id each detector looks for in a scene, from one random draw: any of
// ArUco's 50 and AprilTag's 587; this library's marker carries none (-1).
int idOf(MarkerKind kind, std::uint64_t draw);

}  // namespace ostrel::sweep
