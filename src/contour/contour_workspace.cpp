#include "contour/contour_workspace.h"

#include <limits>
#include <new>
#include <utility>

#include "core/list_bytes.h"
#include "trace/trace_buffer.h"

namespace ostrel {

namespace {

constexpr std::uint8_t markPending = tracePending;
constexpr std::uint8_t markEdge = traceEdge;

std::size_t shapeBytes(const Shape &s) { return listBytes(s.points) + s.name.capacity(); }

// More chains for a longer stack, and the stack's entries linked into them
// again, from the bottom up so that each chain runs down the stack.
void relinkChains(ContourWorkspace &ws) {
  growChains(ws.chains, ws.pending.size() + 1);
  for (std::size_t k = 0; k < ws.pending.size(); ++k) {
    std::int32_t &head = ws.chains.heads[ws.chains.chainOf(ws.pending[k].point)];
    ws.pending[k].belowInChain = head;
    head = static_cast<std::int32_t>(k);
  }
}

}  // namespace

std::size_t bytesHeld(const ContourWorkspace &ws) {
  std::size_t bytes = listBytes(ws.pending) + listBytes(ws.chains.heads) +
                      listBytes(ws.paths.nodes) + listBytes(ws.follow) + listBytes(ws.frontier) +
                      listBytes(ws.contacts) + listBytes(ws.lastCopies) + shapeBytes(ws.shape) +
                      listBytes(ws.spare);
  for (const Shape &s : ws.spare) bytes += shapeBytes(s);
  return bytes;
}

void beginSearch(ContourWorkspace &ws) {
  // Only the chains of the entries left on the stack (of the last search,
  // also one that a failure cut short) still have heads.
  for (const PendingEntry &entry : ws.pending)
    ws.chains.heads[ws.chains.chainOf(entry.point)] = noEntry;
  ws.pending.clear();
  ws.paths.nodes.clear();
  ws.shape.points.clear();
  ws.shape.perimeter = 0.0;
  ws.shape.area = 0.0;
  ws.shape.centerX = 0;
  ws.shape.centerY = 0;
  ws.shape.isQuad = false;
  ws.shape.name.clear();
  ws.shape.reversed = false;
}

void appendShape(ContourWorkspace &ws, ShapeList &shapes) {
  if (ws.spare.empty()) {
    shapes.push_back(ws.shape);
    return;
  }
  Shape copy = std::move(ws.spare.back());
  ws.spare.pop_back();
  copy = ws.shape;  // into storage that already fits a shape's corners
  shapes.push_back(std::move(copy));
}

void recycleShapes(ContourWorkspace &ws, ShapeList &shapes) {
  for (Shape &s : shapes) ws.spare.push_back(std::move(s));
  shapes.clear();
}

void pushPending(ContourWorkspace &ws, Point point, PathId path) {
  // Entry indices are 32-bit; a stack that would outgrow them is treated like
  // running out of memory, which abandons the frame.
  if (ws.pending.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::bad_alloc();
  if (!ws.chains.fits(ws.pending.size() + 1)) relinkChains(ws);
  std::int32_t &head = ws.chains.heads[ws.chains.chainOf(point)];
  ws.pending.push_back({point, path, head, 0});
  head = static_cast<std::int32_t>(ws.pending.size() - 1);
}

PendingEntry popPending(ContourWorkspace &ws) {
  const PendingEntry entry = ws.pending.back();
  ws.pending.pop_back();
  // The top of the stack heads its chain, so the one below it in the chain
  // becomes the head.
  ws.chains.heads[ws.chains.chainOf(entry.point)] = entry.belowInChain;
  return entry;
}

bool isSpent(ConstImageBuffer trace, Point p, int width) {
  const std::size_t centre = planeIndex(pointX(p), pointY(p), width);
  const auto row = static_cast<std::size_t>(width);
  const std::uint8_t *above = trace + centre - row, *middle = trace + centre,
                     *below = trace + centre + row;
  return (above[-1] | above[0] | above[1] | middle[-1] | middle[0] | middle[1] | below[-1] |
          below[0] | below[1]) == 0;
}

void exploreVertex(ContourWorkspace &ws, Point p, ImageBuffer trace, int width) {
  ws.frontier.clear();
  ws.contacts.clear();
  followEdge(p, p, 0, -followerTwoPi, followerTwoPi, ws.frontier, ws.contacts, trace, width,
             ws.follow);
}

std::int32_t lowestPendingAt(const ContourWorkspace &ws, Point p) {
  std::int32_t lowest = noEntry;
  for (std::int32_t k = ws.chains.heads[ws.chains.chainOf(p)]; k != noEntry;
       k = ws.pending[static_cast<std::size_t>(k)].belowInChain)
    if (ws.pending[static_cast<std::size_t>(k)].point == p) lowest = k;
  return lowest;
}

void pushLastOfEachSurvivor(ContourWorkspace &ws, PathId path, ImageBuffer trace, int width) {
  // A frontier point is 255 (a survivor) or 0 once the exploration is over,
  // so a pending mark met on the way back is that of a later copy.
  ws.lastCopies.clear();
  for (auto s = ws.frontier.rbegin(); s != ws.frontier.rend(); ++s) {
    std::uint8_t &mark = trace[planeIndex(pointX(*s), pointY(*s), width)];
    if (mark != markEdge) continue;
    mark = markPending;
    ws.lastCopies.push_back(*s);
  }
  for (auto s = ws.lastCopies.rbegin(); s != ws.lastCopies.rend(); ++s) pushPending(ws, *s, path);
}

}  // namespace ostrel
