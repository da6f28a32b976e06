// Grey levels between pixel centres, bilinearly interpolated.
#pragma once

#include <cmath>

#include "detect/tile_threshold.h"

namespace ostrel {

inline bool insideForSampling(const GreyImage &grey, double x, double y) {
  return x >= 0.0 && y >= 0.0 && x <= grey.width - 1.0 && y <= grey.height - 1.0;
}

// The grey level at (x, y); the point must be inside for sampling.
inline double sampleGrey(const GreyImage &grey, double x, double y) {
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  if (x0 >= grey.width - 1) x0 = grey.width - 2;
  if (y0 >= grey.height - 1) y0 = grey.height - 2;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  const double fx = x - x0, fy = y - y0;
  const int x1 = grey.width > 1 ? x0 + 1 : x0, y1 = grey.height > 1 ? y0 + 1 : y0;
  const double top = grey.at(x0, y0) + fx * (grey.at(x1, y0) - grey.at(x0, y0));
  const double bottom = grey.at(x0, y1) + fx * (grey.at(x1, y1) - grey.at(x0, y1));
  return top + fy * (bottom - top);
}

}  // namespace ostrel
