// Frames that the shared renderer does not draw: straight steps between two
// greys at any angle, and grey ramps. Both exercise every gradient direction
// and both edge thresholds of the filters.
#pragma once

#include <cstdint>

#include "render.h"

namespace ostrel::windows {

// Two uniform grey areas split by a straight line through the middle of the
// frame, turned by the given angle in degrees.
render::Frame stepFrame(int width, int height, double degrees, std::uint8_t left,
                        std::uint8_t right);

// A grey ramp that rises by `slope` levels per pixel along the given
// direction and wraps around at 256.
render::Frame rampFrame(int width, int height, double degrees, double slope, std::uint8_t base);

}  // namespace ostrel::windows
