// Writing a packed RGB frame as an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "image.h"

namespace ostrel::imageio {

// Empty on success, otherwise what went wrong (the file may then be partial).
std::string writePng(const std::string &path, const RgbImage &image);

}  // namespace ostrel::imageio
