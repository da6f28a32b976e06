// How the row kernels walk a row: in blocks of a vector's columns, and the
// columns at the ends of an edge row that are never edges.
//
// Everything here has internal linkage on purpose: the AVX2 kernels include
// this header after switching their target, so that these helpers inline
// into them, and every file must keep a copy compiled for its own target
// (a shared copy compiled for AVX2 could stand in for the ordinary one).
#pragma once

#include <cstdint>

#include "filters/filter_rows.h"

namespace ostrel {
namespace {

// Calls block(x) for x = first, first + step, ... so that the blocks of
// `step` columns cover first..last exactly, the last one shifted back to end
// on `last`; a vector kernel then recomputes a few columns of the block
// before it, with the same result. Needs last - first + 1 >= step.
template <int step, class Block>
inline void coverColumns(int first, int last, Block block) {
  int x = first;
  for (; x + step - 1 <= last; x += step) block(x);
  if (x <= last) block(last - step + 1);
}

// The three columns at each end of an edge row, which are never edges.
inline void clearEnds(std::uint8_t *out, int width) {
  for (int x = 0; x < 3; ++x) out[x] = 0, out[width - 1 - x] = 0;
}

// Calls run.template operator()<L>() with the one of the four colour
// layouts that `layout` is, so that a kernel is compiled for each.
template <class Run>
inline void dispatchLayout(ColourLayout layout, Run run) {
  if (layout == rgbLayout) return run.template operator()<rgbLayout>();
  if (layout == bgrLayout) return run.template operator()<bgrLayout>();
  if (layout == rgbaLayout) return run.template operator()<rgbaLayout>();
  return run.template operator()<bgraLayout>();
}

}  // namespace
}  // namespace ostrel
