// The three exported functions, a thin layer over one process-wide detector.
// The host may call them in any order and with any arguments: every mistake
// ends in result 0 with the outputs untouched, and nothing thrown inside ever
// crosses into the host.
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "api/detector_record.h"
#include "api/image_checks.h"
#include "api/pipeline.h"
#include "core/float_environment.h"
#include "ostrel/ostrel.h"

namespace {

// The detector of the three functions and the frame size initOstrel gave.
struct LibraryState {
  std::unique_ptr<ostrel_detector> detector;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

LibraryState library;

// The sides are limited like a detector's, and the frame's bytes
// (width x height x 3) must fit a 32-bit signed integer, as ostrel.h tells
// the host.
bool acceptableSize(std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1 || width > ostrel::largestSide || height > ostrel::largestSide)
    return false;
  const std::int64_t bytes = std::int64_t{width} * height * 3;
  return bytes <= std::numeric_limits<std::int32_t>::max();
}

void release() { library = LibraryState{}; }

}  // namespace

extern "C" {

OSTREL_API void OSTREL_CALL initOstrel(std::int32_t width, std::int32_t height) {
  release();
  if (!acceptableSize(width, height)) return;
  try {
    // The trace buffer and the filter rows for this size are taken now:
    // ostrel.h promises no image-sized allocation per frame.
    auto detector = std::make_unique<ostrel_detector>();
    ostrel::reserveFrames(detector->pattern, width, height);
    library.detector = std::move(detector);
  } catch (...) {
    release();
    return;
  }
  library.width = width;
  library.height = height;
}

OSTREL_API std::int32_t OSTREL_CALL findPattern(std::int32_t *outX, std::int32_t *outY,
                                                const std::uint8_t *image, std::int32_t width,
                                                std::int32_t height) {
  if (!library.detector || outX == nullptr || outY == nullptr || image == nullptr) return 0;
  if (width != library.width || height != library.height) return 0;
  try {
    // The host's floating-point modes must not change the answer.
    const ostrel::FloatEnvironmentScope fixedModes;
    return ostrel::runPipeline(library.detector->pattern,
                               ostrel::packedRgbView(image, width, height), outX, outY);
  } catch (...) {
    return 0;
  }
}

OSTREL_API void OSTREL_CALL finishOstrel(void) { release(); }

}  // extern "C"
