// The grey plane of the frame. Packed RGB rows, the common case, go through
// the fused filter chain's vector grey kernel (checked there against the
// plain conversion); every other layout through greyRow.
#include "detect/tile_threshold.h"
#include "filters/filter_rows.h"
#include "filters/grey_rows.h"

namespace ostrel {

void convertToGrey(const ImageView &frame, GreyImage &grey) {
  grey.width = frame.width;
  grey.height = frame.height;
  grey.pixels.resize(static_cast<std::size_t>(frame.width) *
                     static_cast<std::size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t *out =
        grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
#if OSTREL_HAVE_AVX2_DISPATCH
    if (frame.format == PixelFormat::rgb8 && hasAvx2()) {
      Avx2Rows::gray(frame.row(y), out, frame.width);
      continue;
    }
#endif
#if OSTREL_HAVE_SSE2
    if (frame.format == PixelFormat::rgb8) {
      Sse2Rows::gray(frame.row(y), out, frame.width);
      continue;
    }
#endif
    greyRow(frame, y, out);
  }
}

}  // namespace ostrel
