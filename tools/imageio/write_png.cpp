// PNG output through libpng, with the same jump-back error handling as the
// reader: the FILE and the row table live in the caller's PngEncode.
#include "write_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ostrel::imageio {

namespace {

// Everything that must survive a longjmp out of libpng sits here, in the caller's frame, so
// writePng can still close the file and read the message after encode has failed.
struct PngEncode {
  std::FILE *file = nullptr;
  std::vector<png_bytep> rows;
  char message[256] = "";
};

// libpng requires its error callback not to return, so the text is copied first, cut to fit the
// buffer, and control then jumps to the setjmp in encode.
void onError(png_structp png, png_const_charp message) {
  auto *state = static_cast<PngEncode *>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool encode(PngEncode &state, const RgbImage &image) {
  // The state goes in as the error pointer, which is how onError gets it back. A null result here
  // leads to the "no memory" text unless a message was stored.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Both pointers are set before setjmp and not changed after it, so they still hold valid values
  // when an error jumps back here to free them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, state.file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, state.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// The row table is built before the file is opened, so a failed allocation throws with no FILE
// left open. A 3 x 2 image needs 18 bytes, and its second row starts at byte 9.
std::string writePng(const std::string &path, const RgbImage &image) {
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return "no image to write";
  }
  PngEncode state;
  state.rows.resize(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // libpng's row type is not const, but writing only reads the rows.
    state.rows[y] =
        const_cast<png_bytep>(image.pixels.data()) + static_cast<std::size_t>(y) * image.width * 3;
  }
  state.file = std::fopen(path.c_str(), "wb");
  if (!state.file) return "cannot create " + path + ": " + std::strerror(errno);
  const bool encoded = encode(state, image);
  // The flush brings out write errors still held in the buffer, and errno is copied before fclose
  // can change it. The file is closed whether or not encoding worked.
  const bool flushed = std::fflush(state.file) == 0;
  const int savedErrno = errno;
  const bool closed = std::fclose(state.file) == 0;
  if (!encoded)
    return "cannot write " + path + ": " + (state.message[0] ? state.message : "no memory");
  if (!flushed || !closed) return "cannot write " + path + ": " + std::strerror(savedErrno);
  return {};
}

}  // namespace ostrel::imageio
