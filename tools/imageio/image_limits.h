// The largest frame the library takes: positions are packed into 16-bit
// halves and a frame's bytes must fit a 32-bit signed count.
#pragma once

#include <string>

namespace ostrel::imageio {

constexpr long long largestSide = 65535;
constexpr long long largestFrameBytes = 2147483647;

// Empty when a frame of this size can be detected in, otherwise the reason.
std::string sizeProblem(long long width, long long height);

}  // namespace ostrel::imageio
