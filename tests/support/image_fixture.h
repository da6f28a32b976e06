// Small helpers for building test frames, working buffers and planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/records.h"

namespace ostrel::test {

// A width x height buffer of 3-byte pixels, all bytes `fill`: a frame, or a
// working buffer of the straightforward stages.
struct Image {
  static constexpr std::size_t bytesPerPixel = 3;

  int width;
  int height;
  std::vector<std::uint8_t> bytes;

  // Where pixel (x, y) starts, as reference::pixelOffset has it.
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           bytesPerPixel;
  }

  Image(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * bytesPerPixel, fill) {}

  std::uint8_t *data() { return bytes.data(); }
  const std::uint8_t *data() const { return bytes.data(); }
  std::uint8_t &at(int x, int y, int c = 0) { return bytes[offset(x, y) + c]; }
  std::uint8_t at(int x, int y, int c = 0) const { return bytes[offset(x, y) + c]; }

  // Sets all three bytes of pixel (x, y).
  void set(int x, int y, std::uint8_t v) { setRgb(x, y, v, v, v); }
  void setRgb(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t *p = &bytes[offset(x, y)];
    p[0] = r, p[1] = g, p[2] = b;
  }
  // Fills the rectangle [x0, x1] x [y0, y1] (inclusive) with v.
  void fillRect(int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, v);
  }
};

// A width x height plane of one byte per pixel, all `fill`: the layout of
// the library's trace buffer and closed edge maps.
struct Plane {
  int width;
  int height;
  std::vector<std::uint8_t> bytes;

  Plane(int w, int h, std::uint8_t fill = 0)
      : width(w), height(h), bytes(static_cast<std::size_t>(w) * h, fill) {}

  std::uint8_t *data() { return bytes.data(); }
  const std::uint8_t *data() const { return bytes.data(); }
  std::uint8_t &at(int x, int y) { return bytes[planeIndex(x, y, width)]; }
  std::uint8_t at(int x, int y) const { return bytes[planeIndex(x, y, width)]; }
  void set(int x, int y, std::uint8_t v) { at(x, y) = v; }
  void fillRect(int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, v);
  }
};

// Byte 0 of every pixel of a buffer of 3-byte pixels, the byte the stages
// read.
inline std::vector<std::uint8_t> byteZeroOf(const std::uint8_t *buffer, int width, int height) {
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = buffer[i * Image::bytesPerPixel];
  return plane;
}

inline Plane planeOf(const Image &image) {
  Plane plane(image.width, image.height);
  plane.bytes = byteZeroOf(image.data(), image.width, image.height);
  return plane;
}

}  // namespace ostrel::test
