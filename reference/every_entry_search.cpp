#include "reference/every_entry_search.h"

#include <algorithm>

#include "trace/trace_buffer.h"

namespace ostrel::reference {

std::vector<std::int32_t> pendingAt(const ContourWorkspace &ws, Point p) {
  std::vector<std::int32_t> found;
  for (std::int32_t k = ws.chains.heads[ws.chains.chainOf(p)]; k != noEntry;
       k = ws.pending[static_cast<std::size_t>(k)].belowInChain)
    if (ws.pending[static_cast<std::size_t>(k)].point == p) found.push_back(k);
  std::reverse(found.begin(), found.end());
  return found;
}

void pushEverySurvivor(ContourWorkspace &ws, PathId path, ImageBuffer trace, int width) {
  // A frontier point is 255 or 0 once the exploration is over; the marks
  // set here make a later copy of a survivor read 2, and it is pushed again.
  for (Point f : ws.frontier) {
    std::uint8_t &mark = trace[planeIndex(pointX(f), pointY(f), width)];
    if (mark == traceClear) continue;
    mark = tracePending;
    pushPending(ws, f, path);
  }
}

}  // namespace ostrel::reference
