/*
 * Dilates or erodes an image by counting the set pixels around each position and letting a
 * one-line rule turn the count into 255 or 0.
 */
#include "reference/closing.h"

#include "reference/working_buffers.h"

namespace ostrel::reference {

namespace {

int setNeighbourhoodCount(ConstImageBuffer source, int x, int y, int width) {
  int count = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (source[pixelOffset(x + dx, y + dy, width)] != 0) ++count;
    }
  }
  return count;
}

// Applies a rule on the number of set pixels of each 3 x 3 neighbourhood.
template <typename Rule>
void morph(ConstImageBuffer source, ImageBuffer destination, int width, int height, Rule rule) {
  // Leaving out the outermost pixels keeps the neighbourhood inside the image; destination keeps
  // its old bytes there. Working in place would feed new values into later counts.
  for (int y = 1; y <= height - 2; ++y) {
    for (int x = 1; x <= width - 2; ++x) {
      const std::uint8_t v = rule(setNeighbourhoodCount(source, x, y, width)) ? 255 : 0;
      const std::size_t off = pixelOffset(x, y, width);
      destination[off] = v;
      destination[off + 1] = v;
      destination[off + 2] = v;
    }
  }
}

}  // namespace

void dilate(ConstImageBuffer source, ImageBuffer destination, int width, int height) {
  morph(source, destination, width, height, [](int count) { return count > 0; });
}

void erode(ConstImageBuffer source, ImageBuffer destination, int width, int height) {
  // The count includes the pixel itself, so one clear pixel among the nine gives 8 and clears the
  // result.
  morph(source, destination, width, height, [](int count) { return count == 9; });
}

}  // namespace ostrel::reference
