// The buffers of the straightforward stages: width x height pixels of 3
// bytes, rows top to bottom without gaps, pixel (x, y) starting at byte
// pixelOffset(x, y, width), like the host's packed RGB frame. A working
// buffer holds one value in all three bytes of a pixel; the stages read
// byte 0, which is what the library's one-byte planes hold.
#pragma once

#include <cstddef>

#include "core/records.h"

namespace ostrel::reference {

constexpr std::size_t bytesPerPixel = 3;

// Byte index of pixel (x, y) in a buffer of the given width.
inline std::size_t pixelOffset(int x, int y, int width) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
          static_cast<std::size_t>(x)) *
         bytesPerPixel;
}

// The five image-sized buffers of one detection the straightforward way.
struct WorkBuffers {
  ImageBuffer gray = nullptr;     // grey image
  ImageBuffer smooth = nullptr;   // smoothed grey image
  ImageBuffer edges = nullptr;    // edge map, then the closed edge map
  ImageBuffer scratch = nullptr;  // gradient magnitude, then the dilated edge map
  ImageBuffer trace = nullptr;    // the plain contour search's marks
};

}  // namespace ostrel::reference
