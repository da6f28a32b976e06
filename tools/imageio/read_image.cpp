/*
 * Opens a file, recognises its format from the first bytes and passes the open stream to the
 * matching decoder. Failures along the way come back as a ReadResult with its error set, and the
 * File handle closes the stream on each way out. decoderResult is the decoders' shared last step,
 * turning their flags and message into that same result.
 */
#include "read_image.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "image_format.h"
#include "image_limits.h"

namespace ostrel::imageio {

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

ReadResult failure(std::string why) {
  ReadResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

ReadResult decoderResult(bool decoded, RgbImage &image, bool sizeRefused, const char *format,
                         const char *reason) {
  ReadResult result;
  if (decoded) {
    result.image = std::move(image);
  } else if (sizeRefused) {
    // The reason is worked out again from the image's width and height, so a decoder must store
    // both before it reports a refused size.
    result.error = sizeProblem(image.width, image.height);
  } else {
    result.error = std::string("corrupt ") + format + ": " + reason;
  }
  return result;
}

ReadResult readImage(const std::string &path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return failure(std::string("cannot open: ") + std::strerror(errno));

  std::uint8_t head[8];
  const std::size_t got = std::fread(head, 1, sizeof head, file.get());
  // Asked before the empty check, since a failed read can also leave got at 0.
  if (std::ferror(file.get())) return failure(std::string("cannot read: ") + std::strerror(errno));
  if (got == 0) return failure("empty file");
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0) {
    return failure(std::string("cannot read: ") + std::strerror(errno));
  }
  // A pipe or device tells no size; only a regular file's bounds what it holds.
  const long long fileBytes = S_ISREG(info.st_mode) ? info.st_size : LLONG_MAX;
  // The sniff has consumed up to 8 bytes, and the decoders need the stream back at its start.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
    return failure(std::string("cannot rewind: ") + std::strerror(errno));
  }

  try {
    switch (sniffFormat(head, got)) {
      case ImageFormat::png:
        return readPng(file.get(), fileBytes);
      case ImageFormat::jpeg:
        return readJpeg(file.get(), fileBytes);
      case ImageFormat::netpbm:
        return readNetpbm(file.get(), fileBytes);
      case ImageFormat::unknown:
        break;
    }
  } catch (const std::bad_alloc &) {
    return failure("out of memory while decoding");
  }
  return failure("unsupported format (not PNG, JPEG or PPM/PGM)");
}

}  // namespace ostrel::imageio
