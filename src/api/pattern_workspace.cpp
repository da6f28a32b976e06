#include "api/pattern_workspace.h"

#include "core/list_bytes.h"

namespace ostrel {

void reserveFrames(PatternWorkspace &ws, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // New bytes are zero; the clearing rule of the trace buffer clears the
  // whole frame whenever the size changes, so old contents never matter.
  if (ws.trace.size() < bytes) ws.trace.resize(bytes);
  ws.filterRows.reserve(width);
}

std::size_t bytesHeld(const PatternWorkspace &ws) {
  std::size_t bytes = ws.trace.capacity() + ws.filterRows.bytesHeld() +
                      ws.seeds.inScanOrder.bytesHeld() + listBytes(ws.seeds.byRow) +
                      bytesHeld(ws.contour) + listBytes(ws.corners.scores) +
                      ws.corners.marked.capacity() / 8 + listBytes(ws.corners.corners) +
                      listBytes(ws.matched) + listBytes(ws.shapes);
  for (const Shape &s : ws.shapes) bytes += listBytes(s.points) + s.name.capacity();
  return bytes;
}

}  // namespace ostrel
