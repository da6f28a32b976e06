#include "contour/point_index.h"

namespace ostrel {

namespace {

// No pixel of a trace buffer lies at (65535, 65535): its border is cleared.
constexpr Point vacantKey = 0xFFFFFFFFu;
constexpr std::size_t initialSlots = 64;

std::size_t slotOf(Point p, std::size_t mask) {
  // A 32-bit finaliser mixes both halves into the low bits, so neighbouring
  // positions spread over the table.
  std::uint32_t h = p;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return static_cast<std::size_t>(h) & mask;
}

std::size_t findSlot(const std::vector<Point> &keys, Point p) {
  const std::size_t mask = keys.size() - 1;
  std::size_t slot = slotOf(p, mask);
  while (keys[slot] != p && keys[slot] != vacantKey) slot = (slot + 1) & mask;
  return slot;
}

void grow(PointIndex &index) {
  const std::size_t slots = index.keys.empty() ? initialSlots : index.keys.size() * 2;
  std::vector<Point> keys(slots, vacantKey);
  std::vector<std::int32_t> values(slots, noEntry);
  std::vector<std::uint32_t> used;
  used.reserve(index.used.size() * 2 + 1);
  for (std::uint32_t old : index.used) {
    const std::size_t slot = findSlot(keys, index.keys[old]);
    keys[slot] = index.keys[old];
    values[slot] = index.values[old];
    used.push_back(static_cast<std::uint32_t>(slot));
  }
  index.keys.swap(keys);
  index.values.swap(values);
  index.used.swap(used);
}

}  // namespace

std::int32_t findIndex(const PointIndex &index, Point p) {
  if (index.keys.empty()) return noEntry;
  const std::size_t slot = findSlot(index.keys, p);
  return index.keys[slot] == p ? index.values[slot] : noEntry;
}

std::int32_t &indexSlot(PointIndex &index, Point p) {
  // Keep the table at most half full so that probes stay short.
  if ((index.used.size() + 1) * 2 > index.keys.size()) grow(index);
  const std::size_t slot = findSlot(index.keys, p);
  if (index.keys[slot] == vacantKey) {
    index.keys[slot] = p;
    index.values[slot] = noEntry;
    index.used.push_back(static_cast<std::uint32_t>(slot));
  }
  return index.values[slot];
}

void clearIndex(PointIndex &index) {
  for (std::uint32_t slot : index.used) {
    index.keys[slot] = vacantKey;
    index.values[slot] = noEntry;
  }
  index.used.clear();
}

}  // namespace ostrel
