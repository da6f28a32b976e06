// Writing a packed RGB frame as JPEG, or as PNG or JPEG by the file's name.
#pragma once

#include <cstdio>
#include <string>

#include "image.h"
#include "write_png.h"

namespace ostrel::imageio {

constexpr int defaultJpegQuality = 90;

// Baseline JPEG at `quality` (1..100). Empty on success, otherwise what went
// wrong (the file may then be partial).
std::string writeJpeg(const std::string &path, const RgbImage &image, int quality);
// The same onto an open stream, from where it stands; closes nothing.
std::string writeJpeg(std::FILE *file, const RgbImage &image, int quality);

// JPEG when the name ends in .jpg or .jpeg (any case), PNG otherwise.
std::string writeImage(const std::string &path, const RgbImage &image);

}  // namespace ostrel::imageio
