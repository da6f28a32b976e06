// Points as the tests write them: one pixel, a list of pixels, and the
// pixels a seed set hands out, in the order it hands them out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/records.h"
#include "trace/seed_columns.h"

namespace ostrel::test {

inline Point at(int x, int y) {
  return makePoint(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

inline PointList points(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> xy) {
  PointList out;
  for (const auto &[x, y] : xy) out.push_back(makePoint(x, y));
  return out;
}

// Every pixel of `seeds`, in scan order, read to the end.
inline PointList everySeed(const SeedColumns &seeds) {
  PointList out;
  seeds.visitWhile([&](Point p) {
    out.push_back(p);
    return true;
  });
  return out;
}

}  // namespace ostrel::test
