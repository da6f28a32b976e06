// A tiny bitmap font of the ten digits and the minus sign, for labels drawn
// into pictures (the marker sheet's ids, the detection overlay's): 5 x 7
// dots a character, scaled by whole pixels.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

namespace ostrel::imageio {

struct DigitFont {
  static constexpr int width = 5, height = 7, gap = 1;  // dots
};
inline constexpr DigitFont digitFont{};

// The width in pixels of `text` drawn at `scale` pixels a dot.
int textWidth(const std::string &text, int scale);

// Draws the digits and minus signs of `text` (other characters leave a
// blank) with their top left at (left, top), in grey `shade`; dots outside
// the picture are skipped.
void drawDigits(RgbImage &picture, const std::string &text, int left, int top, int scale,
                std::uint8_t shade);

// The same in any colour.
void drawDigits(RgbImage &picture, const std::string &text, int left, int top, int scale,
                std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace ostrel::imageio
