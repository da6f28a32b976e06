// The largest frame the library takes: positions are packed into 16-bit
// halves and a frame's bytes must fit a 32-bit signed count.
#pragma once

#include <cstddef>
#include <string>

namespace ostrel::imageio {

constexpr long long largestSide = 65535;
constexpr long long largestFrameBytes = 2147483647;

// Empty when a frame of this size can be detected in, otherwise the reason.
std::string sizeProblem(long long width, long long height);

// Empty when a file of `fileBytes` can hold the `leastBytes` that a frame of
// this size needs at the very least in its format (its best compression
// included), otherwise the reason. Decoders ask this before they allocate the
// frame, so that a short file claiming a huge size costs no memory.
std::string shortFileProblem(long long width, long long height, long long leastBytes,
                             long long fileBytes);

// The same, for decoders that jump out of their libraries' errors (and so
// keep no strings of their own): true when the file is too short, with the
// reason in `message`.
bool fileTooShort(long long width, long long height, long long leastBytes, long long fileBytes,
                  char *message, std::size_t messageSize);

}  // namespace ostrel::imageio
