// ostrel_estimate_board_pose: the board's pose for the host. Every argument
// is checked before any work; the pose is written only when one fits, and
// nothing thrown inside reaches the host.
#include <cstdint>
#include <new>

#include "api/board_arguments.h"
#include "api/pose_arguments.h"
#include "calib/detected_markers.h"
#include "core/float_environment.h"
#include "ostrel/detector.h"

extern "C" {

OSTREL_API std::int32_t OSTREL_CALL ostrel_estimate_board_pose(
    const ostrel_marker *markers, std::int32_t count, const ostrel_board_marker *board,
    std::int32_t board_count, const ostrel_camera *camera, ostrel_pose *pose) {
  if (board == nullptr || camera == nullptr || pose == nullptr) return OSTREL_ERROR_NULL;
  if (const std::int32_t problem = ostrel::markerListProblem(markers, count)) return problem;
  if (const std::int32_t problem = ostrel::boardProblem(board, board_count)) return problem;
  if (!ostrel::usableCamera(*camera)) return OSTREL_ERROR_CAMERA;
  try {
    const ostrel::FloatEnvironmentScope fixedModes;
    const ostrel::MatchedMarkers matched =
        ostrel::matchToBoard(markers, count, board, ostrel::indexBoard(board, board_count));
    if (matched.seen.empty()) return 0;
    const auto found =
        ostrel::calib::estimateDetectedBoardPose(matched.seen, ostrel::cameraModelOf(*camera));
    if (!found) return 0;
    ostrel::writePose(*found, *pose);
    return 1;
  } catch (const std::bad_alloc &) {
    return OSTREL_ERROR_NO_MEMORY;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
