// Packed RGB images as the tools hand them to the library, and the result of
// reading one from a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::imageio {

// width x height pixels of 3 bytes (red, green, blue), rows top to bottom
// without padding: the frame layout the library takes.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Either an image or, when `error` is not empty, why there is none.
struct ReadResult {
  RgbImage image;
  std::string error;

  bool ok() const { return error.empty(); }
};

}  // namespace ostrel::imageio
