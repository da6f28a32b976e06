// JPEG through libjpeg(-turbo). The library's fatal errors end in error_exit,
// which would end the process; here it jumps back to decode() instead. Its
// warnings (damaged or truncated data, which it would quietly patch over)
// are kept and turn the whole file into an error: a patched frame is not the
// picture that was taken.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "image_limits.h"
#include "read_image.h"

namespace ostrel::imageio {

namespace {

struct JpegDecode;

// libjpeg hands its callbacks only the error manager; the owner rides along.
struct ErrorManager {
  jpeg_error_mgr manager{};
  JpegDecode *owner = nullptr;
};

struct JpegDecode {
  long long fileBytes = 0;
  ErrorManager errors;
  jpeg_decompress_struct info{};  // here rather than in decode(), out of reach of the jump
  std::jmp_buf jump{};
  RgbImage image;
  char message[JMSG_LENGTH_MAX] = "";
  bool damaged = false;
  bool sizeRefused = false;
};

// Each minimum coded unit (an 8 x 8 block, or more with subsampled colour)
// costs a Huffman-coded file at least one bit (its first DC code); the
// arithmetic coder can spend far less on a flat picture, so it is given a
// much smaller bound.
long long leastJpegBytes(const jpeg_decompress_struct &info) {
  const long long unitWidth = 8LL * std::max(1, info.max_h_samp_factor);
  const long long unitHeight = 8LL * std::max(1, info.max_v_samp_factor);
  const long long units = (info.image_width + unitWidth - 1) / unitWidth *
                          ((info.image_height + unitHeight - 1) / unitHeight);
  return info.arith_code ? units / 65536 : units / 8;
}

JpegDecode &stateOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorManager *>(info->err)->owner;
}

void onFatal(j_common_ptr info) {
  JpegDecode &state = stateOf(info);
  (*info->err->format_message)(info, state.message);
  std::longjmp(state.jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace output
  JpegDecode &state = stateOf(info);
  if (!state.damaged) (*info->err->format_message)(info, state.message);
  state.damaged = true;
}

bool decode(std::FILE *file, JpegDecode &state) {
  jpeg_decompress_struct &info = state.info;
  state.errors.owner = &state;
  info.err = jpeg_std_error(&state.errors.manager);
  state.errors.manager.error_exit = onFatal;
  state.errors.manager.emit_message = onMessage;
  if (setjmp(state.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  state.image.width = static_cast<int>(info.image_width);
  state.image.height = static_cast<int>(info.image_height);
  if (!sizeProblem(info.image_width, info.image_height).empty()) {
    state.sizeRefused = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (fileTooShort(info.image_width, info.image_height, leastJpegBytes(info), state.fileBytes,
                   state.message, sizeof state.message)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    std::snprintf(state.message, sizeof state.message, "unexpected colour layout");
    jpeg_destroy_decompress(&info);
    return false;
  }
  const std::size_t stride = std::size_t{info.output_width} * 3;
  try {
    state.image.pixels.resize(stride * info.output_height);
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = state.image.pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return !state.damaged;
}

}  // namespace

ReadResult readJpeg(std::FILE *file, long long fileBytes) {
  JpegDecode state;
  state.fileBytes = fileBytes;
  const bool decoded = decode(file, state);
  return decoderResult(decoded, state.image, state.sizeRefused, "JPEG", state.message);
}

}  // namespace ostrel::imageio
