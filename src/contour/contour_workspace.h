// The working state of a contour search, kept in one record so that the
// searches of a frame reuse its storage instead of allocating their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contour/edge_follower.h"
#include "contour/path_tree.h"
#include "contour/point_index.h"
#include "core/records.h"

namespace ostrel {

// No limit on the number of shapes a frame's searches look for.
constexpr std::size_t allShapes = static_cast<std::size_t>(-1);

// A pending vertex and the path of expanded vertices that led to it.
struct PendingEntry {
  Point point;
  PathId path;
  std::int32_t belowInChain;  // the next entry down the stack in this one's chain, or noEntry
  std::uint64_t triedIn;      // the last closing round that tried this point's loop, or 0
};

struct ContourWorkspace {
  std::vector<PendingEntry> pending;  // the path stack; its top is the last element
  PointIndex chains;                  // the entries at each point, by chains of the stack
  PathTree paths;                     // every path of the current search
  FollowStack follow;                 // the follower's own stack
  PointList frontier;                 // filled by the follower for one expansion
  PointList contacts;
  PointList lastCopies;       // survivors without their earlier copies, last first
  Shape shape;                // the record that measurement fills, one per search
  ShapeList spare;            // shapes of earlier frames, kept for their storage
  std::uint64_t closing = 0;  // counts the closing rounds, never repeats
};

// Bytes the workspace holds in its lists.
std::size_t bytesHeld(const ContourWorkspace &ws);

// Appends a copy of ws.shape to `shapes`, in the storage of a spare shape
// when there is one, so that a warm frame allocates nothing.
void appendShape(ContourWorkspace &ws, ShapeList &shapes);

// Empties `shapes`, keeping its shapes as spares for appendShape.
void recycleShapes(ContourWorkspace &ws, ShapeList &shapes);

// Empties everything a search uses and starts a fresh shape record.
void beginSearch(ContourWorkspace &ws);

void pushPending(ContourWorkspace &ws, Point point, PathId path);
PendingEntry popPending(ContourWorkspace &ws);

// Whether `p` and its eight neighbours are all consumed (0), so that an
// exploration from `p` would find nothing and leave the trace buffer as it
// is.
bool isSpent(ConstImageBuffer trace, Point p, int width);

// Explores from vertex `p`, consuming what the follower enters; `frontier`
// and `contacts` hold what it met. The frontier points still set afterwards
// (edge pixels, 255) are the survivors, which pushLastOfEachSurvivor takes.
void exploreVertex(ContourWorkspace &ws, Point p, ImageBuffer trace, int width);

// The stack position of the lowest pending entry at `p`, or noEntry.
std::int32_t lowestPendingAt(const ContourWorkspace &ws, Point p);

// Marks every survivor pending and pushes it with the path `path`, one entry
// per point: the last copy of each survivor (the frontier lists a point as
// often as the exploration reached it), in the order of those copies; the
// last survivor ends on top. Every copy carries the same path and closes the
// same loops, and once the topmost copy has been expanded (or passed over),
// the point and its neighbours are consumed, so the lower copies would only
// ever be passed over.
void pushLastOfEachSurvivor(ContourWorkspace &ws, PathId path, ImageBuffer trace, int width);

}  // namespace ostrel
