/*
 * Copies a grey row straight through; for colour it looks up the channel offsets and pixel size
 * once, then converts the row pixel by pixel.
 */
#include "filters/grey_rows.h"

#include <cstring>

#include "filters/filter_rules.h"

namespace ostrel {

void greyRow(const ImageView &frame, int y, std::uint8_t *out) {
  const std::uint8_t *p = frame.row(y);
  if (frame.format == PixelFormat::gray8) {
    std::memcpy(out, p, static_cast<std::size_t>(frame.width));
    return;
  }
  const ChannelOrder c = channelOrder(frame.format);
  const int step = pixelBytes(frame.format);
  for (int x = 0; x < frame.width; ++x, p += step) out[x] = grayOf(p[c.red], p[c.green], p[c.blue]);
}

}  // namespace ostrel
