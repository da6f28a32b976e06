// The library's grey conversion of one pixel, which every path that turns
// colour into grey reproduces exactly (findPattern's and the trustworthy
// detection's alike), and the straightforward stage over the working
// buffers.
#pragma once

#include "core/records.h"

namespace ostrel {

// Weights of the grey conversion, applied in the order blue, red, green.
constexpr double grayWeightRed = 0.3;
constexpr double grayWeightGreen = 0.59;
constexpr double grayWeightBlue = 0.11;

// Grey value of one RGB pixel, truncated toward zero.
constexpr std::uint8_t grayOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  double t = grayWeightBlue * blue;
  t = t + grayWeightRed * red;
  t = t + grayWeightGreen * green;
  return static_cast<std::uint8_t>(t);
}

// Writes the grey value of every pixel of the RGB frame into all three bytes
// of the same pixel of gray.
void toGray(ConstImageBuffer image, ImageBuffer gray, int width, int height);

}  // namespace ostrel
