/*
 * Convolves each byte of a pixel by itself with the 5 x 5 kernel, in integers, so three equal
 * bytes stay equal.
 */
#include "reference/gaussian_smooth.h"

#include "filters/filter_rules.h"
#include "reference/working_buffers.h"

namespace ostrel::reference {

namespace {

int smoothedByte(ConstImageBuffer src, int x, int y, int c, int width) {
  int sum = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      sum += gaussianKernel[dy + 2][dx + 2] * src[pixelOffset(x + dx, y + dy, width) + c];
    }
  }
  // Integer division drops the fraction.
  return sum / gaussianKernelSum;
}

}  // namespace

void gaussianSmooth(ConstImageBuffer gray, ImageBuffer smooth, int width, int height) {
  // The kernel reaches two pixels each way: y = 2 reads row 0 and y = height - 3 reads row height
  // - 1. A frame under five pixels in either direction is left unwritten.
  for (int y = 2; y <= height - 3; ++y) {
    for (int x = 2; x <= width - 3; ++x) {
      const std::size_t off = pixelOffset(x, y, width);
      for (int c = 0; c < 3; ++c) {
        smooth[off + c] = static_cast<std::uint8_t>(smoothedByte(gray, x, y, c, width));
      }
    }
  }
}

}  // namespace ostrel::reference
