// The detector functions of detector.h. Every call checks its arguments
// before it touches anything, runs under the library's floating-point
// modes, and catches everything thrown inside: a host sees a result or a
// negative code, never an exception.
#include <cstdint>
#include <new>

#include "api/detector_record.h"
#include "api/image_checks.h"
#include "api/pipeline.h"
#include "core/float_environment.h"

extern "C" {

OSTREL_API ostrel_detector *OSTREL_CALL ostrel_detector_create(void) {
  // The nothrow form turns a failed allocation of the object itself into a null pointer, which the
  // caller must test for. The braces value-initialise the record.
  return new (std::nothrow) ostrel_detector{};
}

// Deleting a null pointer does nothing, so a failed create may be passed straight here.
OSTREL_API void OSTREL_CALL ostrel_detector_destroy(ostrel_detector *detector) { delete detector; }

OSTREL_API int64_t OSTREL_CALL ostrel_detector_memory(const ostrel_detector *detector) {
  if (detector == nullptr) return 0;
  // The record's own size already covers lastReport and the fixed parts of both workspaces; the
  // two bytesHeld calls add the storage their lists and buffers hold.
  return static_cast<int64_t>(sizeof(ostrel_detector) + ostrel::bytesHeld(detector->pattern) +
                              detector->detect.bytesHeld());
}

OSTREL_API int32_t OSTREL_CALL ostrel_find_pattern(ostrel_detector *detector,
                                                   const ostrel_image *image, int32_t outX[8],
                                                   int32_t outY[8]) {
  // A null image is left to checkImage, so a null detector or output array is reported before any
  // fault of the image.
  if (detector == nullptr || outX == nullptr || outY == nullptr) return OSTREL_ERROR_NULL;
  ostrel::ImageView frame;
  // The view is filled only on OSTREL_OK, so the early return below keeps an unset frame away from
  // the pipeline.
  const int32_t checked = ostrel::checkImage(image, frame);
  if (checked != OSTREL_OK) return checked;
  try {
    // Declared inside the try block, so it is destroyed before a handler runs, on the exception
    // path as on a normal return.
    const ostrel::FloatEnvironmentScope fixedModes;
    return ostrel::runPipeline(detector->pattern, frame, outX, outY);
  } catch (const std::bad_alloc &) {
    return OSTREL_ERROR_NO_MEMORY;
  } catch (...) {
    return OSTREL_ERROR_NO_MEMORY;
  }
}

// Each branch returns a string literal, so the pointer is never null, stays valid for the whole
// run and must not be freed by the host.
OSTREL_API const char *OSTREL_CALL ostrel_error_string(int32_t code) {
  switch (code) {
    case OSTREL_OK:
      return "no error: the call succeeded";
    case OSTREL_ERROR_NULL:
      return "a required pointer is NULL";
    case OSTREL_ERROR_FORMAT:
      return "the image format is not one of the OSTREL_ pixel formats";
    case OSTREL_ERROR_SIZE:
      return "the image width or height is outside 1..65535";
    case OSTREL_ERROR_STRIDE:
      return "the image stride is shorter than a row of pixels, or its rows overflow";
    case OSTREL_ERROR_NO_MEMORY:
      return "out of memory: the detector could not grow its buffers";
    case OSTREL_ERROR_ARGUMENT:
      return "an argument is out of range";
    case OSTREL_ERROR_CAMERA:
      return "the camera parameters cannot be used";
    default:
      return "unknown error code";
  }
}

}  // extern "C"
