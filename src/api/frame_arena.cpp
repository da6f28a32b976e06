#include "api/frame_arena.h"

#include <utility>

namespace ostrel {

namespace {

FrameArena arena;

}  // namespace

FrameArena &frameArena() { return arena; }

void prepareFrameArena(int width) { arena.filterRows.reserve(width); }

void releaseFrameArena() { arena = FrameArena{}; }

}  // namespace ostrel
