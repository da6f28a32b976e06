#include "contour/point_index.h"

#include <algorithm>

namespace ostrel {

namespace {

std::size_t slotOf(const PointIndex &index, Point p) {
  return static_cast<std::size_t>(pointY(p)) * static_cast<std::size_t>(index.width) + pointX(p);
}

// Room for the rows up to the one holding `slot`, at least doubling so that
// a frame reaching ever lower rows grows its slots a few times only.
void growTo(PointIndex &index, std::size_t slot) {
  const std::size_t row = static_cast<std::size_t>(index.width);
  const std::size_t needed = (slot / row + 1) * row;
  index.values.resize(std::max(needed, 2 * index.values.size()), noEntry);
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
