/*
 * Sets the grey plane's size from the frame, then fills it row by row with the row kernels picked
 * once per call; rows of a frame that is already grey are copied as they are.
 */
#include "detect/grey_plane.h"

#include <cstring>

#include "filters/filter_rows.h"

namespace ostrel {

namespace {

template <class Rows>
void convertRows(const ImageView &frame, GreyImage &grey) {
  const ColourLayout layout = colourLayoutOf(frame.format);
  const auto width = static_cast<std::size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t *out = grey.pixels.data() + static_cast<std::size_t>(y) * width;
    if (frame.format == PixelFormat::gray8) {
      std::memcpy(out, frame.row(y), width);
    } else {
      Rows::gray(frame.row(y), layout, out, frame.width);
    }
  }
}

}  // namespace

void convertToGrey(const ImageView &frame, GreyImage &grey, RowKernels kernels) {
  grey.width = frame.width;
  grey.height = frame.height;
  // The rows are written through a raw pointer, so the storage needs its full size first.
  grey.pixels.resize(static_cast<std::size_t>(frame.width) *
                     static_cast<std::size_t>(frame.height));
  withRowKernels(kernels, [&]<class Rows>() { convertRows<Rows>(frame, grey); });
}

}  // namespace ostrel
