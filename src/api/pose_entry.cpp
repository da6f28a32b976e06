// ostrel_estimate_pose: the marker's pose for the host. Every argument is
// checked before any work; the pose is written only when one fits, and
// nothing thrown inside reaches the host.
#include <cmath>
#include <cstdint>

#include "api/pose_arguments.h"
#include "core/float_environment.h"
#include "ostrel/detector.h"
#include "pose/marker_pose.h"

extern "C" {

OSTREL_API std::int32_t OSTREL_CALL ostrel_estimate_pose(const ostrel_marker *marker,
                                                         const ostrel_camera *camera, double side,
                                                         ostrel_pose *pose) {
  if (marker == nullptr || camera == nullptr || pose == nullptr) return OSTREL_ERROR_NULL;
  if (!ostrel::usableCamera(*camera)) return OSTREL_ERROR_CAMERA;
  if (!std::isfinite(side) || !(side > 0.0) || !ostrel::finiteCorners(*marker))
    return OSTREL_ERROR_ARGUMENT;
  try {
    const ostrel::FloatEnvironmentScope fixedModes;
    const auto found = ostrel::pose::estimateMarkerPose(ostrel::imageCornersOf(*marker),
                                                        ostrel::cameraModelOf(*camera), side);
    if (!found) return 0;
    ostrel::writePose(*found, *pose);
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
