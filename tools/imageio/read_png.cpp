// PNG through libpng. libpng reports errors by jumping back to the setjmp in
// decode(); everything that must survive the jump lives in the caller's
// PngDecode record, and decode() keeps only plain values of its own.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "image_limits.h"
#include "read_image.h"

namespace ostrel::imageio {

namespace {

struct PngDecode {
  long long fileBytes = 0;
  RgbImage image;
  std::vector<png_bytep> rows;
  char message[256] = "";
  char refusal[256] = "";  // why the file is refused, before libpng takes the text
  bool sizeRefused = false;
};

// Deflate turns at most 1032 bytes into one (a 258-byte match costs at least
// two bits); the filtered rows of a PNG are a filter byte plus the packed
// samples of each row.
constexpr long long deflateLargestRatio = 1032;

long long leastPngBytes(png_structp png, png_infop info) {
  const long long width = png_get_image_width(png, info);
  const long long height = png_get_image_height(png, info);
  const long long bitsPerPixel =
      static_cast<long long>(png_get_channels(png, info)) * png_get_bit_depth(png, info);
  const long long rowBytes = 1 + (width * bitsPerPixel + 7) / 8;
  return height * rowBytes / deflateLargestRatio;
}

void onError(png_structp png, png_const_charp message) {
  auto *state = static_cast<PngDecode *>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Sets the transforms that turn every PNG colour type and depth into 8-bit
// RGB; transparency is dropped, the colour values kept.
void requestRgb8(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  const png_byte type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

bool decode(std::FILE *file, PngDecode &state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // Let every header through that the format allows, so that oversized
  // images are refused below with their size rather than as corrupt.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  state.image.width = static_cast<int>(width);
  state.image.height = static_cast<int>(height);
  if (!sizeProblem(width, height).empty()) {
    state.sizeRefused = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (fileTooShort(width, height, leastPngBytes(png, info), state.fileBytes, state.refusal,
                   sizeof state.refusal)) {
    png_error(png, state.refusal);
  }
  requestRgb8(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 3) png_error(png, "unexpected row size");

  try {
    state.image.pixels.resize(std::size_t{width} * height * 3);
    state.rows.resize(height);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    state.rows[y] = state.image.pixels.data() + std::size_t{y} * width * 3;
  }
  png_read_image(png, state.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

ReadResult readPng(std::FILE *file, long long fileBytes) {
  PngDecode state;
  state.fileBytes = fileBytes;
  const bool decoded = decode(file, state);
  return decoderResult(decoded, state.image, state.sizeRefused, "PNG",
                       state.message[0] ? state.message : "no memory");
}

}  // namespace ostrel::imageio
