// The trace buffer: the one surface between the filters, which write the
// closed edge map into it, and the contour search, which marks it while it
// follows the edges. Everything both sides must agree on is here: the marks,
// the seed set the filters hand over, and the rule that clears the buffer
// from one frame to the next.
//
// Layout: a plane of width x height pixels, one byte each (planeIndex);
// the byte holds the pixel's mark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/records.h"
#include "trace/seed_columns.h"

namespace ostrel {

// The marks. The filters write only clear and edge; the search only lowers
// marks: an edge pixel becomes on-chain while the follower is in it, pending
// when it becomes a vertex to expand, clear once consumed.
constexpr std::uint8_t traceClear = 0;
constexpr std::uint8_t traceOnChain = 1;
constexpr std::uint8_t tracePending = 2;
constexpr std::uint8_t traceEdge = 255;

// The set pixels of the closed edge map in the order in which the contour
// search scans for seeds, and what the next frame needs to know about the
// trace buffer.
struct ScanSeeds {
  SeedColumns inScanOrder;
  std::size_t count = 0;  // how many pixels are set
  // The set pixels row by row, for clearing them in the order of the
  // buffer; complete while count is below sparseLimit, cut short after.
  PointList byRow;
  std::size_t sparseLimit = 0;
  // The trace buffer is 0 wherever inScanOrder has no pixel (false:
  // unknown, for a new buffer or after a frame that did not finish its map).
  bool traceKnown = false;
};

// Makes the first width x height pixels of `trace` clear and `seeds` empty,
// ready for a new map of that size. Only the pixels set in the last map can
// hold anything but 0, since the searches only lower the marks of set
// pixels: a sparse last map of the same size is cleared pixel by pixel, any
// other case in one pass.
void beginMap(ImageBuffer trace, ScanSeeds &seeds, int width, int height);

// Records that the map is complete: the next beginMap may rely on `seeds`.
inline void endMap(ScanSeeds &seeds) { seeds.traceKnown = true; }

}  // namespace ostrel
