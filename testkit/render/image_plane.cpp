// The floating-point frame and its conversions.
#include "image_plane.h"

#include <algorithm>
#include <cmath>

namespace ostrel::render {

// A negative side counts as 0 in the allocation; converted to size_t as it stands, it would wrap
// to a huge length.
Image::Image(int w, int h, float fill)
    : width(w),
      height(h),
      values(
          static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 3,
          fill) {}

Image toImage(const Frame &frame) {
  Image image(frame.width, frame.height);
  // The copy is unchecked: frame.pixels must hold no more than width * height * 3 values, the size
  // just allocated.
  std::copy(frame.pixels.begin(), frame.pixels.end(), image.values.begin());
  return image;
}

Frame toFrame(const Image &image) {
  Frame frame(image.width, image.height);
  for (std::size_t i = 0; i < image.values.size(); ++i) {
    // Non-negative, so adding a half and truncating rounds half up, as lround.
    const float v = std::clamp(image.values[i], 0.0f, 255.0f);
    // The top of the range, 255, becomes 255.5 and truncates to 255, so the cast stays within a
    // byte.
    frame.pixels[i] = static_cast<std::uint8_t>(v + 0.5f);
  }
  return frame;
}

std::vector<float> brightness(const Image &image) {
  std::vector<float> out(image.values.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float *p = &image.values[i * 3];
    out[i] = (p[0] + p[1] + p[2]) * (1.0f / 3.0f);
  }
  return out;
}

float sampleBilinear(const Image &image, double x, double y, int channel) {
  const int w = image.width, h = image.height;
  x = std::clamp(x, 0.0, w - 1.0), y = std::clamp(y, 0.0, h - 1.0);
  // Starting the cell at w - 2 at most keeps jx inside the row: for w = 640, x = 639 gives ix =
  // 638, jx = 639, sx = 1. A side one pixel long gives ix = jx = 0.
  const int ix = std::min(static_cast<int>(x), std::max(w - 2, 0));
  const int iy = std::min(static_cast<int>(y), std::max(h - 2, 0));
  const int jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
  const double sx = x - ix, sy = y - iy;
  const double a = image.at(ix, iy, channel), b = image.at(jx, iy, channel);
  const double c = image.at(ix, jy, channel), d = image.at(jx, jy, channel);
  const double top = a + sx * (b - a), bottom = c + sx * (d - c);
  return static_cast<float>(top + sy * (bottom - top));
}

}  // namespace ostrel::render
