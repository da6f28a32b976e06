#include "contour/point_index.h"

#include <algorithm>

namespace ostrel {

namespace {

std::size_t slotOf(const PointIndex &index, Point p) {
  return static_cast<std::size_t>(pointY(p)) * static_cast<std::size_t>(index.width) + pointX(p);
}

// Room for the rows up to the one holding `slot`, and a quarter more (at
// least 64 rows), so that a frame reaching ever lower rows grows its slots a
// few times only and never holds much more than its own rows.
void growTo(PointIndex &index, std::size_t slot) {
  const std::size_t row = static_cast<std::size_t>(index.width);
  const std::size_t rows = index.values.size() / row;
  const std::size_t needed = slot / row + 1;
  std::size_t grown = rows + rows / 4 + 64;
  if (index.rowLimit != 0) grown = std::min(grown, index.rowLimit);
  // Reserved exactly: the vector's own growth would double the storage.
  index.values.reserve(std::max(needed, grown) * row);
  index.values.resize(std::max(needed, grown) * row, noEntry);
}

}  // namespace

void prepareIndex(PointIndex &index, int width) {
  if (index.width == width) return;
  index.width = width;
  std::fill(index.values.begin(), index.values.end(), noEntry);
}

std::int32_t findIndex(const PointIndex &index, Point p) {
  const std::size_t slot = slotOf(index, p);
  return slot < index.values.size() ? index.values[slot] : noEntry;
}

std::int32_t &indexSlot(PointIndex &index, Point p) {
  const std::size_t slot = slotOf(index, p);
  if (slot >= index.values.size()) growTo(index, slot);
  return index.values[slot];
}

void forgetPoint(PointIndex &index, Point p) {
  const std::size_t slot = slotOf(index, p);
  if (slot < index.values.size()) index.values[slot] = noEntry;
}

}  // namespace ostrel
