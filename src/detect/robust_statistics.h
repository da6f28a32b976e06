// Statistics that a few wild values do not move: the median and the spread
// about it of a handful of grey readings, the paper's light as a plane
// through readings of which some may lie on something else, and, of wrong
// readings in order round a ring, the compact patch an occluder leaves.
#pragma once

#include <cstddef>

#include "core/geometry.h"

namespace ostrel {

// The median of values[0..count) (the mean of the middle two for an even
// count); reorders the values. 0 for no value.
double medianOf(double *values, std::size_t count);

// 1.4826 times the median absolute deviation from `centre`: the deviation
// of normally spread values, unmoved by a minority of wild ones. Reorders
// `scratch`, which must hold `count` values.
double robustSpread(const double *values, std::size_t count, double centre, double *scratch);

// A level that changes linearly across the frame: the paper under uneven
// light.
struct LevelPlane {
  double base = 0, perX = 0, perY = 0;
  double at(Vec2 p) const { return base + perX * p.x + perY * p.y; }
};

// The plane through (at[i], value[i]) by least squares, fitted again
// without the readings far from the first fit (an occluder, a speck); the
// median alone when the points do not span a plane. `keep` (count entries)
// receives which readings the final fit used.
LevelPlane robustPlane(const Vec2 *at, const double *value, std::size_t count, bool *keep);

// Of `count` flags in order round a closed loop, the `window` consecutive
// ones holding the most set flags. `first` and `span` receive the stretch
// from its first to its last set flag (span 0 when none is set), and the
// result is the number of set flags in it.
int densestRun(const bool *flags, int count, int window, int &first, int &span);

}  // namespace ostrel
