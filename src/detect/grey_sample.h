// Grey levels between pixel centres, bilinearly interpolated.
#pragma once

#include "detect/grey_plane.h"

namespace ostrel {

// Also false for frames under 2 x 2 pixels, which have nothing between centres.
inline bool insideForSampling(const GreyImage &grey, double x, double y) {
  return grey.width > 1 && grey.height > 1 && x >= 0.0 && y >= 0.0 && x <= grey.width - 1.0 &&
         y <= grey.height - 1.0;
}

// The grey level at (x, y), bilinearly interpolated with the point rounded
// to 1/256 pixel and integer weights: exact integer arithmetic, the grey
// level times 65536. The point must be inside for sampling.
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
