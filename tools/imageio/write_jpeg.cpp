// JPEG output through libjpeg(-turbo), baseline, at a chosen quality. Fatal
// errors jump back here instead of ending the process, as in the reader.
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "image_format.h"
#include "write_image.h"

namespace ostrel::imageio {

namespace {

// Kept in the caller's frame rather than in encode(), so that the message and the libjpeg state
// still hold after the jump.
struct JpegEncode {
  jpeg_error_mgr manager{};
  jpeg_compress_struct info{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = "";
};

void onFatal(j_common_ptr info) {
  // The error manager is the first member of JpegEncode.
  auto *state = reinterpret_cast<JpegEncode *>(info->err);
  (*info->err->format_message)(info, state->message);
  std::longjmp(state->jump, 1);
}

bool encode(JpegEncode &state, std::FILE *file, const RgbImage &image, int quality) {
  jpeg_compress_struct &info = state.info;
  info.err = jpeg_std_error(&state.manager);
  state.manager.error_exit = onFatal;
  // Set before jpeg_create_compress, since even that call can fail and onFatal needs a place to
  // jump to; later libjpeg errors land here too, and the compressor is freed.
  if (setjmp(state.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Chooses its defaults from in_color_space, so the input fields come before it; the quality
  // comes after, because this call resets the quantisation tables.
  jpeg_set_defaults(&info);
  // TRUE keeps the quantisation values within 1..255, as baseline JPEG requires.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but compressing only reads the rows.
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data()) +
                   std::size_t{info.next_scanline} * static_cast<std::size_t>(image.width) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// encode() finds its rows by offset without further checks, so the buffer must match the size
// exactly: 640 x 480 needs 921600 bytes.
bool holdsPixels(const RgbImage &image) {
  return image.width >= 1 && image.height >= 1 &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 3;
}

}  // namespace

std::string writeJpeg(const std::string &path, const RgbImage &image, int quality) {
  // Checked before fopen, whose "wb" would already have emptied an existing file.
  if (!holdsPixels(image)) return "no image to write";
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot create " + path + ": " + std::strerror(errno);
  JpegEncode state;
  const bool encoded = encode(state, file, image, quality);
  // Closed whether or not the encoding worked; a failed close counts as a failed write, because
  // buffered bytes may only be written out here.
  const bool closed = std::fclose(file) == 0;
  if (!encoded) return "cannot write " + path + ": " + state.message;
  if (!closed) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

std::string writeJpeg(std::FILE *file, const RgbImage &image, int quality) {
  if (!holdsPixels(image)) return "no image to write";
  JpegEncode state;
  if (!encode(state, file, image, quality))
    return std::string("cannot write JPEG: ") + state.message;
  return {};
}

std::string writeImage(const std::string &path, const RgbImage &image) {
  if (hasJpegExtension(path)) return writeJpeg(path, image, defaultJpegQuality);
  return writePng(path, image);
}

}  // namespace ostrel::imageio
