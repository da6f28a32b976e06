// The frame's grey plane, the first pass of the detection: the library's own
// grey conversion of every pixel (the rule findPattern's path applies too),
// one byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image_view.h"
#include "core/row_kernels.h"

namespace ostrel {

// The frame's grey levels, one byte per pixel, rows without gaps.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t *row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  std::uint8_t at(int x, int y) const { return row(y)[x]; }
};

// grey = the frame's grey conversion, for every pixel format. Colour rows go
// through the grey kernels of the set `kernels` (the filter chain's, checked
// there against the plain conversion in every layout); a grey frame is its
// own grey plane.
void convertToGrey(const ImageView &frame, GreyImage &grey,
                   RowKernels kernels = fastestRowKernels());

}  // namespace ostrel
