/*
 * Turns a host's image description into an ImageView or an error code without reading a pixel. The
 * order of tests matters: the bytes of a row need a known format, and the span of all rows is
 * worked out only for sides and a stride already checked.
 */
#include "api/image_checks.h"

#include <cstddef>
#include <limits>

namespace ostrel {

namespace {

// Relies on the format constants being consecutive from OSTREL_RGB8 to OSTREL_GRAY8.
bool knownFormat(std::int32_t format) { return format >= OSTREL_RGB8 && format <= OSTREL_GRAY8; }

// Whether the bytes from the first pixel to the end of the last row can be
// addressed from `pixels` without wrapping.
bool rowsFit(const ostrel_image &image, std::int64_t rowBytes) {
  // The last row counts only its pixels: height 3, stride 700 and rowBytes 600 span 2 * 700 + 600
  // = 2000.
  const std::int64_t span = static_cast<std::int64_t>(image.height - 1) * image.stride + rowBytes;
  if (static_cast<std::uint64_t>(span) > std::numeric_limits<std::ptrdiff_t>::max()) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(image.pixels);
  // Subtracting start from the maximum avoids the wrap that start + span could itself cause.
  return static_cast<std::uint64_t>(span) <= std::numeric_limits<std::uintptr_t>::max() - start;
}

}  // namespace

std::int32_t checkImage(const ostrel_image *image, ImageView &view) {
  if (image == nullptr || image->pixels == nullptr) return OSTREL_ERROR_NULL;
  if (!knownFormat(image->format)) return OSTREL_ERROR_FORMAT;
  if (image->width < 1 || image->width > largestSide || image->height < 1 ||
      image->height > largestSide)
    return OSTREL_ERROR_SIZE;
  const auto format = static_cast<PixelFormat>(image->format);
  const std::int64_t rowBytes = static_cast<std::int64_t>(image->width) * pixelBytes(format);
  if (image->stride < rowBytes || !rowsFit(*image, rowBytes)) return OSTREL_ERROR_STRIDE;
  view = {image->pixels, image->width, image->height, image->stride, format};
  return OSTREL_OK;
}

}  // namespace ostrel
