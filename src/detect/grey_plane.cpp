// The grey plane of the frame. Colour rows go through the filter chain's
// vector grey kernels (checked there against the plain conversion, in every
// layout); grey frames and processors without them through greyRow.
#include "detect/tile_threshold.h"
#include "filters/filter_rows.h"
#include "filters/grey_rows.h"

namespace ostrel {

void convertToGrey(const ImageView &frame, GreyImage &grey) {
  grey.width = frame.width;
  grey.height = frame.height;
  grey.pixels.resize(static_cast<std::size_t>(frame.width) *
                     static_cast<std::size_t>(frame.height));
#if OSTREL_HAVE_SSE2
  const ColourLayout layout = colourLayoutOf(frame.format);
#endif
#if OSTREL_HAVE_AVX2_DISPATCH
  const bool avx2 = hasAvx2();
#endif
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t *out =
        grey.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
    if (frame.format == PixelFormat::gray8) {
      greyRow(frame, y, out);
      continue;
    }
#if OSTREL_HAVE_AVX2_DISPATCH
    if (avx2) {
      Avx2Rows::gray(frame.row(y), layout, out, frame.width);
      continue;
    }
#endif
#if OSTREL_HAVE_WASM_SIMD
    WasmRows::gray(frame.row(y), layout, out, frame.width);
#elif OSTREL_HAVE_SSE2
    Sse2Rows::gray(frame.row(y), layout, out, frame.width);
#else
    greyRow(frame, y, out);
#endif
  }
}

}  // namespace ostrel
