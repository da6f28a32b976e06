/*
 * Checks the host's board and marker lists, then joins them by id through a table with one slot
 * for each possible id. The checks must come first, since indexBoard uses board ids as array
 * positions without testing them.
 */
#include "api/board_arguments.h"

#include <array>
#include <cmath>

#include "api/pose_arguments.h"

namespace ostrel {

std::int32_t boardProblem(const ostrel_board_marker *board, std::int32_t count) {
  if (count < 1) return OSTREL_ERROR_ARGUMENT;
  std::array<bool, OSTREL_MARKER_IDS> held{};
  for (std::int32_t i = 0; i < count; ++i) {
    const ostrel_board_marker &m = board[i];
    // The range is tested before held is indexed; a second marker with the same id is refused
    // because the table has one slot for each id.
    if (m.id < 0 || m.id >= OSTREL_MARKER_IDS || held[static_cast<std::size_t>(m.id)])
      return OSTREL_ERROR_ARGUMENT;
    held[static_cast<std::size_t>(m.id)] = true;
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.side) || !(m.side > 0.0))
      return OSTREL_ERROR_ARGUMENT;
  }
  return OSTREL_OK;
}

std::int32_t markerListProblem(const ostrel_marker *markers, std::int32_t count) {
  if (count < 0) return OSTREL_ERROR_ARGUMENT;
  // NULL with a count of 0 is an empty list and passes.
  if (count > 0 && markers == nullptr) return OSTREL_ERROR_NULL;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!finiteCorners(markers[i])) return OSTREL_ERROR_ARGUMENT;
  }
  return OSTREL_OK;
}

BoardIndex indexBoard(const ostrel_board_marker *board, std::int32_t count) {
  BoardIndex index;
  index.byId.fill(-1);
  for (std::int32_t i = 0; i < count; ++i) index.byId[static_cast<std::size_t>(board[i].id)] = i;
  return index;
}

MatchedMarkers matchToBoard(const ostrel_marker *markers, std::int32_t count,
                            const ostrel_board_marker *board, const BoardIndex &index) {
  MatchedMarkers matched;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t id = markers[i].id;
    // markerListProblem does not look at ids, so a detected id may lie outside the table.
    if (id < 0 || id >= OSTREL_MARKER_IDS) continue;
    const int at = index.byId[static_cast<std::size_t>(id)];
    if (at < 0) continue;
    const ostrel_board_marker &b = board[at];
    // Both lists grow together, so from[k] belongs to seen[k]; an id detected twice gives two
    // entries.
    matched.seen.push_back({imageCornersOf(markers[i]), {b.x, b.y, b.side}});
    matched.from.push_back(i);
  }
  return matched;
}

}  // namespace ostrel
