// A frame in floating point, for chains of camera effects: each effect reads
// and writes unrounded grey levels (0..255 scale, not clamped), and the chain
// rounds to bytes once at its end, as a camera quantises only its output.
#pragma once

#include <cstddef>
#include <vector>

#include "render.h"

namespace ostrel::render {

// width x height RGB values, rows top to bottom without gaps.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<float> values;  // width * height * 3

  Image() = default;
  Image(int w, int h, float fill = 0.0f);
  std::size_t index(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           3;
  }
  float at(int x, int y, int channel) const { return values[index(x, y) + channel]; }
};

Image toImage(const Frame &frame);
// Rounds to the nearest byte, clamped to [0, 255].
Frame toFrame(const Image &image);

// The mean of the three channels, one value a pixel (the brightness the tone
// operators and the noise follow).
std::vector<float> brightness(const Image &image);

// Value at a real position, bilinear between pixel centres; outside the
// frame the edge pixels repeat.
float sampleBilinear(const Image &image, double x, double y, int channel);

}  // namespace ostrel::render
