/*
 * Encodes the frame into a memory stream, then reads that buffer back as a file and puts the
 * decoded pixels in the frame. Each failure ends in fail(), which aborts, so callers have no error
 * to check.
 */
#include "jpeg_roundtrip.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "read_image.h"
#include "write_image.h"

namespace ostrel::scene {

namespace {

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "jpegRoundTrip: %s\n", why.c_str());
  std::abort();
}

// The JPEG bytes of `image`, in a buffer of malloc's that the caller frees.
std::pair<char *, std::size_t> encode(const imageio::RgbImage &image, int quality) {
  char *bytes = nullptr;
  std::size_t size = 0;
  std::FILE *out = open_memstream(&bytes, &size);
  if (!out) fail("no memory stream");
  const std::string problem = imageio::writeJpeg(out, image, quality);
  // The stream's final pointer and size are valid only after the close, so it comes before any use
  // of bytes.
  if (std::fclose(out) != 0 && problem.empty()) fail("the memory stream did not close");
  if (!problem.empty()) {
    std::free(bytes);
    fail(problem);
  }
  return {bytes, size};
}

}  // namespace

void jpegRoundTrip(render::Frame &frame, int quality) {
  // The pixels are moved out; width and height stay behind for the size check below.
  imageio::RgbImage image{frame.width, frame.height, std::move(frame.pixels)};
  const auto [bytes, size] = encode(image, quality);
  std::FILE *in = fmemopen(bytes, size, "rb");
  if (!in) fail("no memory stream to read");
  imageio::ReadResult decoded = imageio::readJpeg(in, static_cast<long long>(size));
  std::fclose(in);
  // The reading stream works directly on this buffer, so it is closed first.
  std::free(bytes);
  if (!decoded.ok()) fail(decoded.error);
  if (decoded.image.width != frame.width || decoded.image.height != frame.height)
    fail("the decoded frame has another size");
  frame.pixels = std::move(decoded.image.pixels);
}

}  // namespace ostrel::scene
