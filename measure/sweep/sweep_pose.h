// Pose errors of a detector's corners against the scene's true pose: this
// library's pose for its own detectors, OpenCV's planar solver (IPPE) for
// the rivals' four corners.
#pragma once

#include <optional>

#include "scene.h"
#include "sweep_detectors.h"

namespace ostrel::sweep {

struct PoseError {
  double rotationDeg = 0.0;
  double translationPercent = 0.0;  // of the distance
};

std::optional<PoseError> poseError(const scene::PinholeCamera &camera,
                                   const scene::PlanePose &truth, const Detector &detector,
                                   const Answer &answer);

}  // namespace ostrel::sweep
