// The three exported functions. The host may call them in any order and with
// any arguments: every mistake ends in result 0 with the outputs untouched,
// and nothing thrown inside ever crosses into the host.
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "core/float_environment.h"
#include "api/frame_arena.h"
#include "api/pipeline.h"
#include "core/records.h"
#include "ostrel/ostrel.h"

namespace {

using Block = std::unique_ptr<std::uint8_t[]>;

// Everything the library keeps between calls.
struct LibraryState {
  Block gray, smooth, edges, scratch, trace;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool ready = false;
};

LibraryState library;

// Positions are packed into 16-bit halves, so no side may exceed 65535; the
// buffer size must fit a 32-bit signed integer.
constexpr std::int64_t largestSide = 65535;

bool acceptableSize(std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1 || width > largestSide || height > largestSide) return false;
  const std::int64_t bytes = std::int64_t{width} * height * 3;
  return bytes <= std::numeric_limits<std::int32_t>::max();
}

void release() {
  library.ready = false;
  library.width = 0;
  library.height = 0;
  library.gray.reset();
  library.smooth.reset();
  library.edges.reset();
  library.scratch.reset();
  library.trace.reset();
  ostrel::releaseFrameArena();
}

// Zero-filled, so that the never-written frames of smooth and scratch hold
// the same content whatever the allocator returned.
Block allocateBlock(std::size_t bytes) { return Block(new std::uint8_t[bytes]()); }

ostrel::WorkBuffers workBuffers() {
  return {library.gray.get(), library.smooth.get(), library.edges.get(), library.scratch.get(),
          library.trace.get()};
}

}  // namespace

extern "C" {

OSTREL_API void OSTREL_CALL initOstrel(std::int32_t width, std::int32_t height) {
  release();
  if (!acceptableSize(width, height)) return;
  try {
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    library.gray = allocateBlock(bytes);
    library.smooth = allocateBlock(bytes);
    library.edges = allocateBlock(bytes);
    library.scratch = allocateBlock(bytes);
    library.trace = allocateBlock(bytes);
    ostrel::prepareFrameArena(width);
  } catch (...) {
    release();
    return;
  }
  library.width = width;
  library.height = height;
  library.ready = true;
}

OSTREL_API std::int32_t OSTREL_CALL findPattern(std::int32_t *outX, std::int32_t *outY,
                                                const std::uint8_t *image, std::int32_t width,
                                                std::int32_t height) {
  if (!library.ready || outX == nullptr || outY == nullptr || image == nullptr) return 0;
  if (width != library.width || height != library.height) return 0;
  try {
    // The host's floating-point modes must not change the answer.
    const ostrel::FloatEnvironmentScope fixedModes;
    return ostrel::runPipeline(workBuffers(), image, width, height, outX, outY);
  } catch (...) {
    return 0;
  }
}

OSTREL_API void OSTREL_CALL finishOstrel(void) { release(); }

}  // extern "C"
