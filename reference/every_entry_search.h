// The contour search's closing rule for any measurement, the straightforward
// one: at each contact every pending entry at its point is asked about, from
// the bottom of the stack up, and every copy of a survivor is pushed. The
// library's rule (DistinctLoops of contour/contour_search.h) asks a
// measurement that answers by the points alone once per distinct loop and
// pushes each survivor once; on every map it must accept the same shapes and
// leave the same trace buffer. Tests that observe every loop a search closes
// search with this rule.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "contour/contour_search.h"

namespace ostrel::reference {

// The stack positions of the pending entries at `p`, from the bottom of the
// stack up.
std::vector<std::int32_t> pendingAt(const ContourWorkspace &ws, Point p);

// Marks every survivor pending and pushes it with the path `path`, in
// frontier order with repeats; the last survivor ends on top.
void pushEverySurvivor(ContourWorkspace &ws, PathId path, ImageBuffer trace, int width);

struct EveryEntry {
  template <class Measure>
  static bool close(ContourWorkspace &ws, PathId current, Measure &measure) {
    for (Point h : ws.contacts) {
      for (std::int32_t k : pendingAt(ws, h)) {
        assembleLoop(ws.paths, current, h, ws.pending[static_cast<std::size_t>(k)].path,
                     ws.shape.points);
        if (measure(ws.shape)) return true;
      }
    }
    return false;
  }

  static void push(ContourWorkspace &ws, PathId current, ImageBuffer trace, int width) {
    pushEverySurvivor(ws, current, trace, width);
  }
};

// The rule a search of tests takes for `Measure`: the library's where the
// measurement answers by the points alone, every entry otherwise.
template <class Measure>
using RuleFor = std::conditional_t<AnswersByPointsAlone<Measure>, DistinctLoops, EveryEntry>;

}  // namespace ostrel::reference
