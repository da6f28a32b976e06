// Frames that hold a marker: a square ring on a light background with a dark
// dot beyond one outer corner, at random positions, sizes and turns.
#pragma once

#include <functional>

#include "frame_patterns.h"

namespace ostrel::windows {

// Hands a set of marker frames of the given size to `add`; none when the
// frame is too small to hold a marker.
void addMarkerFrames(const std::function<void(const Frame &)> &add, Dice &dice, int width,
                     int height);

}  // namespace ostrel::windows
