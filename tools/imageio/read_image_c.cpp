/*
 * Wraps the C++ reader for C callers: the pixels are copied into malloc memory that the frame owns
 * until it is released, and no exception gets out.
 */
#include "read_image_c.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "read_image.h"

extern "C" int imageio_read_rgb(const char *path, imageio_rgb_frame *frame) {
  if (!frame) return 0;
  // Whatever `frame` held is forgotten, so release an earlier picture before reusing it.
  std::memset(frame, 0, sizeof *frame);
  try {
    const ostrel::imageio::ReadResult read = ostrel::imageio::readImage(path ? path : "");
    if (!read.ok()) {
      std::snprintf(frame->error, sizeof frame->error, "%s", read.error.c_str());
      return 0;
    }
    const std::size_t bytes = read.image.pixels.size();
    frame->pixels = static_cast<std::uint8_t *>(std::malloc(bytes));
    if (!frame->pixels) throw std::bad_alloc();
    std::memcpy(frame->pixels, read.image.pixels.data(), bytes);
    frame->width = read.image.width;
    frame->height = read.image.height;
    return 1;
  } catch (...) {
    std::snprintf(frame->error, sizeof frame->error, "out of memory");
    return 0;
  }
}

extern "C" void imageio_free_rgb(imageio_rgb_frame *frame) {
  if (!frame) return;
  std::free(frame->pixels);
  // Makes a second release harmless.
  frame->pixels = nullptr;
}
