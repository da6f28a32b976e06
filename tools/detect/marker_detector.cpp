/*
 * Pairs the library's set-up and finish around its searches. detect calls prepareFor first, which
 * returns at once while the size is unchanged; an initialisations_ above zero means that a set-up
 * still awaits its finish, which the destructor supplies.
 */
#include "marker_detector.h"

#include "ostrel/ostrel.h"

namespace ostrel::detect {

MarkerDetector::~MarkerDetector() {
  if (initialisations_ > 0) finishOstrel();
}

void MarkerDetector::prepareFor(int width, int height) {
  if (initialisations_ > 0 && width == width_ && height == height_) return;
  // The calling order asks for a finish before the next set-up.
  if (initialisations_ > 0) finishOstrel();
  initOstrel(width, height);
  width_ = width;
  height_ = height;
  ++initialisations_;
}

std::optional<Corners> MarkerDetector::detect(const imageio::RgbImage &frame) {
  prepareFor(frame.width, frame.height);
  Corners c;
  if (findPattern(c.x.data(), c.y.data(), frame.pixels.data(), frame.width, frame.height) != 1) {
    return std::nullopt;
  }
  return c;
}

}  // namespace ostrel::detect
