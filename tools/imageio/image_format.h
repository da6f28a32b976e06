// Telling image formats apart by their first bytes, whatever the file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel::imageio {

enum class ImageFormat { png, jpeg, netpbm, unknown };

// The format whose signature starts `head` (the first `size` bytes of a file).
ImageFormat sniffFormat(const std::uint8_t *head, std::size_t size);

// True for the file name extensions of the formats above, in any case; a
// folder's images are found by these.
bool hasImageExtension(const char *path);

// The part of `name` after its last dot, in lower case; empty without one.
std::string lowerExtension(const std::string &name);

// True for names ending in .jpg or .jpeg, in any case.
bool hasJpegExtension(const std::string &path);

}  // namespace ostrel::imageio
