// How well calibration's views cover the frame and how much they tilt: the
// two things a user can change when a calibration comes out poorly.
#pragma once

#include <span>

#include "calib/calibration_records.h"

namespace ostrel::calib {

// From the used views (outcome `used`) and their poses, counting only the
// points that took part (a dropped marker's points are not in `used`).
// `usedPoints[v]` are view v's pixels used.
Coverage frameCoverage(std::span<const std::span<const Vec2>> usedPoints,
                       std::span<const pose::RigidPose> poses, int width, int height);

}  // namespace ostrel::calib
