/*
 * Turns a packed RGB frame into grey, repeating the value so that later passes can step through
 * the result with the same pixelOffset as the frame.
 */
#include "reference/grey_conversion.h"

#include "filters/filter_rules.h"
#include "reference/working_buffers.h"

namespace ostrel::reference {

void toGray(ConstImageBuffer image, ImageBuffer gray, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t off = pixelOffset(x, y, width);
      const std::uint8_t g = grayOf(image[off], image[off + 1], image[off + 2]);
      gray[off] = g;
      gray[off + 1] = g;
      gray[off + 2] = g;
    }
  }
}

}  // namespace ostrel::reference
