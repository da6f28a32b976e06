// Reading an image file of any supported format into a packed RGB frame.
#pragma once

#include <cstdio>
#include <string>

#include "image.h"

namespace ostrel::imageio {

// Reads the PNG, JPEG or Netpbm file at `path`, recognised by its content.
// Never throws and never ends the process: unreadable, unsupported, corrupt
// and oversized files come back with `error` set.
ReadResult readImage(const std::string &path);

// The decoders; each reads `file` (of `fileBytes` bytes) from its start and
// closes nothing.
ReadResult readPng(std::FILE *file, long long fileBytes);
ReadResult readJpeg(std::FILE *file, long long fileBytes);
ReadResult readNetpbm(std::FILE *file, long long fileBytes);

}  // namespace ostrel::imageio
