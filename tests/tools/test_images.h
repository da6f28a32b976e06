// Image files of every kind the tools read, written with the same libraries
// that read them, plus hand-made Netpbm files.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

namespace ostrel::tooltest {

// A frame whose every pixel differs from its neighbours, so that a reader
// that swaps channels, rows or columns is caught.
imageio::RgbImage patternImage(int width, int height);

struct PngLayout {
  int colourType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  bool interlaced;
};

// Writes `image` in the given layout: grey layouts store the red channel,
// palette layouts a palette of the image's colours (at most 256 distinct),
// alpha layouts an alpha of 77 that the reader must drop.
void writePngAs(const std::string &path, const imageio::RgbImage &image, PngLayout layout);

// Baseline JPEG, colour or grey (the red channel), at the given quality.
void writeJpeg(const std::string &path, const imageio::RgbImage &image, bool grey, int quality);

}  // namespace ostrel::tooltest
