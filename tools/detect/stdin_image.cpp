/*
 * Reads a stream to its end into memory, tells the image format from the bytes and passes them to
 * the matching decoder through an in-memory FILE. Failures, running out of memory among them, come
 * back as a ReadResult with its error text set.
 */
#include "stdin_image.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats.h"
#include "image_format.h"
#include "image_limits.h"
#include "read_image.h"

namespace ostrel::detect {

namespace {

// No image the library takes needs more bytes than its largest frame as raw
// PPM, with room for a header.
constexpr std::size_t largestStream = imageio::largestFrameBytes + (1u << 20);

// Lets unique_ptr close the memory stream on every way out, exceptions included.
struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

imageio::ReadResult failure(std::string why) {
  imageio::ReadResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

imageio::ReadResult readImageStream(std::FILE *in) {
  std::vector<std::uint8_t> bytes;
  try {
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    // A short read, common on pipes, doesn't end the loop; only a count of 0 does. That can mean
    // the end or a failure, which ferror tells apart below.
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
      // Tested before the insert, so the stored bytes never exceed the limit.
      if (bytes.size() + got > largestStream) {
        return failure("standard input holds more bytes than any image the tool takes");
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  } catch (const std::bad_alloc &) {
    return failure("out of memory while reading standard input");
  }
  if (std::ferror(in)) return failure(std::string("cannot read: ") + std::strerror(errno));
  if (bytes.empty()) return failure("empty file");
  const imageio::ImageFormat format = imageio::sniffFormat(bytes.data(), bytes.size());
  if (format == imageio::ImageFormat::unknown) return failure(unsupportedStreamFormat);
  // The stream reads straight from `bytes`, which must therefore outlive it and not be resized.
  // Being declared earlier, `bytes` is destroyed later.
  const std::unique_ptr<std::FILE, FileCloser> file(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!file) return failure(std::string("cannot read: ") + std::strerror(errno));
  const auto size = static_cast<long long>(bytes.size());
  try {
    switch (format) {
      case imageio::ImageFormat::png:
        return imageio::readPng(file.get(), size);
      case imageio::ImageFormat::jpeg:
        return imageio::readJpeg(file.get(), size);
      case imageio::ImageFormat::netpbm:
        return imageio::readNetpbm(file.get(), size);
      case imageio::ImageFormat::unknown:
        break;
    }
  } catch (const std::bad_alloc &) {
    return failure("out of memory while decoding");
  }
  return failure(unsupportedStreamFormat);
}

}  // namespace ostrel::detect
