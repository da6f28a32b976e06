// The contour search, with the loop measurement as a parameter: the caller
// hands in what decides whether a closed loop is a shape (the library's
// pipeline passes its shape measurement, ShapeMeasure of
// shape/measure_shape.h). The search knows nothing of shapes beyond the
// record it fills.
//
// How a search closes the loops an exploration touched and pushes the
// survivors is its closing rule. The library's, DistinctLoops, needs a
// measurement that answers by the loop's points alone; the rule for any
// measurement (which lets tests observe every loop a search closes) is
// reference::EveryEntry, the straightforward one DistinctLoops is checked
// against.
#pragma once

#include <type_traits>

#include "contour/contour_workspace.h"
#include "core/records.h"
#include "trace/seed_columns.h"
#include "trace/trace_buffer.h"

namespace ostrel {

// A measurement whose answer depends on the loop's points alone declares
// `answersByPointsAlone`. The library's does; the observers of tests do not.
template <class Measure>
concept AnswersByPointsAlone = std::remove_cvref_t<Measure>::answersByPointsAlone;

// The library's closing rule. `close` tries the loops that the exploration
// just made touch: each contact in order, and for each contact the pending
// entries at its point from the bottom of the stack up. It returns true once
// `measure` accepts one; the shape record then holds it.
//
// Every entry at one point was pushed by the same expansion, so all of them
// carry the same path and close the same loop, and a contact met twice
// closes it again. A measurement that answers by the points alone would
// refuse each repeat as it refused the first, so it is asked once per
// distinct point; an accepted loop is the one the lowest entry closes, the
// first that a measurement asked about every entry would accept. `push`
// pushes one entry per survivor (pushLastOfEachSurvivor).
struct DistinctLoops {
  template <AnswersByPointsAlone Measure>
  static bool close(ContourWorkspace &ws, PathId current, Measure &measure) {
    ++ws.closing;
    for (Point h : ws.contacts) {
      const std::int32_t k = lowestPendingAt(ws, h);
      if (k == noEntry) continue;
      PendingEntry &entry = ws.pending[static_cast<std::size_t>(k)];
      if (entry.triedIn == ws.closing) continue;
      entry.triedIn = ws.closing;
      assembleLoop(ws.paths, current, h, entry.path, ws.shape.points);
      if (measure(ws.shape)) return true;
    }
    return false;
  }

  static void push(ContourWorkspace &ws, PathId current, ImageBuffer trace, int width) {
    pushLastOfEachSurvivor(ws, current, trace, width);
  }
};

// One contour search from `seed`: expands the topmost pending vertex until a
// loop is accepted or nothing is pending. Appends at most one shape.
template <class Rule = DistinctLoops, class Measure>
void traceContourWith(Point seed, ImageBuffer trace, ShapeList &shapes, int width,
                      ContourWorkspace &ws, Measure &&measure) {
  beginSearch(ws);
  pushPending(ws, seed, emptyPath);
  while (!ws.pending.empty()) {
    const PendingEntry entry = popPending(ws);
    // Most pending vertices of a busy frame are consumed by other
    // explorations before their turn comes. Exploring such a vertex again
    // finds nothing when its neighbours are consumed too, and changes
    // nothing: no run, no contact, no mark, and a path no one extends.
    if (isSpent(trace, entry.point, width)) continue;
    exploreVertex(ws, entry.point, trace, width);
    const PathId current = extendPath(ws.paths, entry.path, entry.point);
    if (Rule::close(ws, current, measure)) {
      appendShape(ws, shapes);
      return;
    }
    Rule::push(ws, current, trace, width);
  }
}

// One seed's turn in a search over the seeds in scan order: a seed still set
// in the trace buffer starts a contour search. False, with nothing done,
// once `enough` shapes are found.
template <class Rule = DistinctLoops, class Measure>
bool searchFromSeed(Point seed, ImageBuffer trace, ShapeList &shapes, int width,
                    ContourWorkspace &ws, Measure &measure, std::size_t enough) {
  if (shapes.size() >= enough) return false;
  if (trace[planeIndex(pointX(seed), pointY(seed), width)] != 0)
    traceContourWith<Rule>(seed, trace, shapes, width, ws, measure);
  return true;
}

// The searches of a frame: a search from every set pixel of the closed edge
// map that is still set in the trace buffer when its turn comes, in scan
// order (column by column, each from the top), with the trace buffer holding
// the map with a cleared border, as the fused filter chain leaves it and
// marks its seeds; `ws` is reused from frame to frame. The set is read only
// as far as the searches get: they end as soon as `shapes` holds `enough`
// shapes, which are then the first ones of the full list, and the trace
// buffer keeps the marks of the searches not run (which the next frame
// clears like any other).
template <class Measure>
void findShapesInTrace(ImageBuffer trace, const SeedColumns &seeds, ShapeList &shapes, int width,
                       ContourWorkspace &ws, Measure &&measure, std::size_t enough = allShapes) {
  seeds.visitWhile(
      [&](Point seed) { return searchFromSeed(seed, trace, shapes, width, ws, measure, enough); });
}

}  // namespace ostrel
