// A map from pixel positions to entry indices for one contour search, so
// that a contact finds the pending entries at its position without a scan of
// the whole stack. Open addressing with linear probing; keys are never
// removed during a search (a position is pushed in one expansion only), and
// clear() resets only the slots that were used, so many small searches in
// one frame do not pay for the largest one.
#pragma once

#include <cstdint>
#include <vector>

#include "api/records.h"

namespace ostrel {

struct PointIndex {
  std::vector<Point> keys;           // vacantKey where a slot is free
  std::vector<std::int32_t> values;  // the value stored for each key
  std::vector<std::uint32_t> used;   // slots filled since the last clear
};

constexpr std::int32_t noEntry = -1;

// The value stored for `p`, or noEntry.
std::int32_t findIndex(const PointIndex &index, Point p);

// The value slot for `p`, inserted with noEntry when `p` is new. The
// reference stays valid until the next insertion.
std::int32_t &indexSlot(PointIndex &index, Point p);

void clearIndex(PointIndex &index);

}  // namespace ostrel
