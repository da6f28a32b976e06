// A view of the host's frame: where its pixels are, how its rows are laid out
// and which bytes a pixel holds. Every stage that reads the host's frame reads
// it through a view, so any layout a camera hands out is read in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

// The layouts of detector.h, with the same numbers.
enum class PixelFormat : std::int32_t { rgb8 = 0, bgr8 = 1, rgba8 = 2, bgra8 = 3, gray8 = 4 };

constexpr int pixelBytes(PixelFormat format) {
  switch (format) {
    case PixelFormat::rgb8:
    case PixelFormat::bgr8:
      return 3;
    case PixelFormat::rgba8:
    case PixelFormat::bgra8:
      return 4;
    case PixelFormat::gray8:
      return 1;
  }
  return 0;
}

struct ImageView {
  const std::uint8_t *pixels = nullptr;  // first byte of the top row
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // bytes from one row's start to the next's
  PixelFormat format = PixelFormat::rgb8;

  const std::uint8_t *row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
  const std::uint8_t *pixel(int x, int y) const {
    return row(y) + static_cast<std::ptrdiff_t>(x) * pixelBytes(format);
  }
};

// A packed RGB frame of the three functions: rows without gaps.
inline ImageView packedRgbView(const std::uint8_t *pixels, int width, int height) {
  return {pixels, width, height, static_cast<std::ptrdiff_t>(width) * 3, PixelFormat::rgb8};
}

}  // namespace ostrel
