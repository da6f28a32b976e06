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

// What a decoder hands back: the image it decoded, or why there is none:
// the frame's size refused (sizeProblem, for the size in `image`), or the
// file corrupt in its `format` for the decoder's `reason`.
ReadResult decoderResult(bool decoded, RgbImage &image, bool sizeRefused, const char *format,
                         const char *reason);

}  // namespace ostrel::imageio
