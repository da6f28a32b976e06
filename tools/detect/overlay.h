// The overlay picture: the frame with what was found drawn on top.
//   green   the outer quadrilateral
//   blue    the inner quadrilateral
//   yellow  each outer corner joined to its inner partner
//   red     a ring round outer corner 0, the corner by the dot
// and, for a validated marker, its id in green digits under its outer square
// ("-1" when its cells could not be read) and, with a pose, its axes from the
// centre, half a side long: magenta x (towards outer corner 3 from 0), cyan y
// (towards corner 1), orange z.
#pragma once

#include <optional>
#include <vector>

#include "image.h"
#include "marker_detector.h"
#include "validated_detector.h"

namespace ostrel::detect {

struct Rgb {
  unsigned char r, g, b;
};

constexpr Rgb outerColour{0, 200, 0};
constexpr Rgb innerColour{0, 110, 255};
constexpr Rgb pairColour{255, 210, 0};
constexpr Rgb originColour{255, 0, 0};
constexpr Rgb axisColours[3] = {{255, 0, 255}, {0, 255, 255}, {255, 128, 0}};

// Draws the corners onto `frame`; without corners the frame stays as it is.
void drawOverlay(imageio::RgbImage &frame, const std::optional<Corners> &corners);

// Draws the validated markers' refined outlines (corners rounded to the
// nearest pixel) and, where a marker has a pose, its axes through `camera`.
void drawValidated(imageio::RgbImage &frame, const std::vector<ValidatedMarker> &markers,
                   const std::optional<PoseRequest> &camera);

}  // namespace ostrel::detect
