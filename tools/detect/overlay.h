// The overlay picture: the frame with what was found drawn on top.
//   green   the outer quadrilateral
//   blue    the inner quadrilateral
//   yellow  each outer corner joined to its inner partner
//   red     a ring round outer corner 0, the corner by the dot
#pragma once

#include <optional>

#include "image.h"
#include "marker_detector.h"

namespace ostrel::detect {

struct Rgb {
  unsigned char r, g, b;
};

constexpr Rgb outerColour{0, 200, 0};
constexpr Rgb innerColour{0, 110, 255};
constexpr Rgb pairColour{255, 210, 0};
constexpr Rgb originColour{255, 0, 0};

// Draws the corners onto `frame`; without corners the frame stays as it is.
void drawOverlay(imageio::RgbImage &frame, const std::optional<Corners> &corners);

}  // namespace ostrel::detect
