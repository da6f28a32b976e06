// Outputs preset to values no call writes, so that a test can tell the
// outputs a call left alone from those it wrote: a call that finds nothing,
// or refuses its arguments, must leave every output as the host had it.
// Header only, so that hosts of the shipped library (which link nothing of
// the test support) can use it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostrel::test {

inline constexpr std::int32_t untouchedValue = -777;

// The eight x and eight y of findPattern and ostrel_find_pattern.
struct PresetCorners {
  std::array<std::int32_t, 8> x;
  std::array<std::int32_t, 8> y;
  PresetCorners() {
    x.fill(untouchedValue);
    y.fill(untouchedValue);
  }
  bool untouched() const {
    for (int i = 0; i < 8; ++i)
      if (x[i] != untouchedValue || y[i] != untouchedValue) return false;
    return true;
  }
  bool operator==(const PresetCorners &) const = default;
};

// `count` records of the detector interface (markers, a pose), every byte
// of them preset.
template <typename Record, std::size_t count>
struct PresetRecords {
  static constexpr unsigned char presetByte = 0xA5;
  Record items[count];
  PresetRecords() { std::memset(items, presetByte, sizeof items); }
  // Records `first` to the last as they were preset.
  bool untouchedFrom(std::size_t first) const {
    const PresetRecords fresh;
    return std::memcmp(items + first, fresh.items + first, (count - first) * sizeof(Record)) == 0;
  }
  bool untouched() const { return untouchedFrom(0); }
};

}  // namespace ostrel::test
