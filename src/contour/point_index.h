// A map from pixel positions to entry indices for one contour search, so
// that a contact finds the pending entries at its position without a scan of
// the whole stack. One slot per pixel, addressed by position: a search
// pushes and pops entries at a high rate on busy frames, and a direct slot
// costs one memory access where hashing cost several. The slots grow with
// the rows that searches reach and are kept from frame to frame. The owner
// forgets each position it stored when it is done with it, so the slots
// never need a full clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel {

constexpr std::int32_t noEntry = -1;

struct PointIndex {
  std::vector<std::int32_t> values;  // noEntry where nothing is stored
  int width = 0;                     // row length of the slot layout
  std::size_t rowLimit = 0;          // rows the frame has (0: not known), so growth stops there
};

// Lays the slots out for rows of `width` pixels; empties the index when the
// width changes.
void prepareIndex(PointIndex &index, int width);

// The value stored for `p`, or noEntry.
std::int32_t findIndex(const PointIndex &index, Point p);

// The value slot for `p` (noEntry when nothing is stored there yet). The
// reference stays valid until the next call of indexSlot.
std::int32_t &indexSlot(PointIndex &index, Point p);

// Stores noEntry for `p`.
void forgetPoint(PointIndex &index, Point p);

}  // namespace ostrel
