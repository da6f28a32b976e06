// The host's board records (include/ostrel/detector.h) as the board's pose
// and the calibration read them: the checks every board and marker list
// must pass before any work, and the detected markers matched to their
// places on the board by id.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "calib/board_pose.h"
#include "ostrel/detector.h"

namespace ostrel {

// OSTREL_OK, or the OSTREL_ERROR_ code for a board that cannot be used: no
// marker, an id outside 0..OSTREL_MARKER_IDS - 1 or held twice, a side not
// above 0, a coordinate that is not a finite number. `board` is not NULL.
std::int32_t boardProblem(const ostrel_board_marker *board, std::int32_t count);

// OSTREL_OK, or the code for a marker list that cannot be used: a count
// below 0, NULL markers with a count above 0, a corner not finite.
std::int32_t markerListProblem(const ostrel_marker *markers, std::int32_t count);

// Where each board id lies on the board: its index in `board`, or -1.
struct BoardIndex {
  std::array<int, OSTREL_MARKER_IDS> byId;
};
BoardIndex indexBoard(const ostrel_board_marker *board, std::int32_t count);

// The markers whose id is on the board, each with its place, and the index
// of each in `markers`.
struct MatchedMarkers {
  std::vector<calib::SeenMarker> seen;
  std::vector<int> from;
};
MatchedMarkers matchToBoard(const ostrel_marker *markers, std::int32_t count,
                            const ostrel_board_marker *board, const BoardIndex &index);

}  // namespace ostrel
