/*
 * Clears the trace buffer between maps and resets the seed set along with it. The clearing reads
 * the last map's size, count and row list from `seeds`, so it has to run before those are
 * overwritten.
 */
#include "trace/trace_buffer.h"

#include <cstring>

namespace ostrel {

namespace {

std::size_t toSize(int v) { return static_cast<std::size_t>(v); }

// Maps with fewer set pixels than this are cleared pixel by pixel.
std::size_t sparseLimit(int width, int height) { return toSize(width) * toSize(height) / 8; }

void clearLastMap(ImageBuffer trace, const ScanSeeds &seeds, int width, int height) {
  const SeedColumns &last = seeds.inScanOrder;
  const bool sameSize = last.width() == width && last.height() == height;
  // For 640 x 480 the limit is 38400 pixels; from there on byRow may be cut short, so the whole
  // plane is wiped.
  if (seeds.traceKnown && sameSize && seeds.count < seeds.sparseLimit) {
    for (Point p : seeds.byRow) trace[planeIndex(pointX(p), pointY(p), width)] = traceClear;
  } else {
    std::memset(trace, traceClear, toSize(width) * toSize(height));
  }
}

}  // namespace

void beginMap(ImageBuffer trace, ScanSeeds &seeds, int width, int height) {
  clearLastMap(trace, seeds, width, height);
  seeds.traceKnown = false;
  seeds.inScanOrder.reset(width, height);
  seeds.count = 0;
  seeds.byRow.clear();
  seeds.sparseLimit = sparseLimit(width, height);
}

}  // namespace ostrel
