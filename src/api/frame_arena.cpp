#include "api/frame_arena.h"

#include <utility>

#include "marker/corner_match.h"
#include "shape/corner_reduction.h"

namespace ostrel {

namespace {

FrameArena arena;

}  // namespace

FrameArena &frameArena() { return arena; }

void prepareFrameArena(int width) { arena.filterRows.reserve(width); }

void releaseFrameArena() {
  arena = FrameArena{};
  // The stages' own scratch lists, kept between calls like the arena.
  releaseCornerScratch();
  releaseMatchScratch();
}

}  // namespace ostrel
