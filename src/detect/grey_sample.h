// Grey levels between pixel centres, bilinearly interpolated.
#pragma once

#include <cmath>

#include "detect/grey_plane.h"

namespace ostrel {

// Also false for frames under 2 x 2 pixels, which have nothing between centres.
inline bool insideForSampling(const GreyImage &grey, double x, double y) {
  return grey.width > 1 && grey.height > 1 && x >= 0.0 && y >= 0.0 && x <= grey.width - 1.0 &&
         y <= grey.height - 1.0;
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

// The same with the point rounded to 1/256 pixel and integer weights: exact
// integer arithmetic, the grey level times 65536.
inline double sampleGreyFine(const GreyImage &grey, double x, double y) {
  const auto fixedX = static_cast<int>(x * 256.0 + 0.5), fixedY = static_cast<int>(y * 256.0 + 0.5);
  int x0 = fixedX >> 8, y0 = fixedY >> 8, fx = fixedX & 255, fy = fixedY & 255;
  if (x0 >= grey.width - 1) x0 = grey.width - 2, fx = 256;
  if (y0 >= grey.height - 1) y0 = grey.height - 2, fy = 256;
  const std::uint8_t *top = grey.row(y0) + x0;
  const std::uint8_t *bottom = top + grey.width;
  const int upper = top[0] * (256 - fx) + top[1] * fx;
  const int lower = bottom[0] * (256 - fx) + bottom[1] * fx;
  return (upper * (256 - fy) + lower * fy) * (1.0 / 65536.0);
}

}  // namespace ostrel
