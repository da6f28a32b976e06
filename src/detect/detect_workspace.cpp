/*
 * Totals the bytes of the buffers a workspace keeps from frame to frame, by adding up listBytes
 * over the lists of its stages.
 */
#include "detect/detect_workspace.h"

#include "core/list_bytes.h"

namespace ostrel {

// The sum is written out by hand, so a list added to the workspace or to one of its nested structs
// goes uncounted until it gets a term here. The size of the workspace object itself is not added.
std::size_t DetectWorkspace::bytesHeld() const {
  // Nested structs are opened down to their single lists: candidates.noise alone gives three
  // terms.
  return listBytes(grey.pixels) + listBytes(candidates.half.pixels) +
         listBytes(candidates.smoothed.pixels) + listBytes(candidates.columnSums) +
         listBytes(candidates.noise.level) + listBytes(candidates.noise.sums) +
         listBytes(candidates.noise.histogram) + listBytes(tiles.rowNoise) +
         listBytes(tiles.means) + listBytes(tiles.threshold) + listBytes(tiles.distance) +
         listBytes(tiles.sums) + listBytes(tiles.rowLow) + listBytes(tiles.rowHigh) +
         listBytes(regions.rowBits) + listBytes(regions.runs) + listBytes(regions.rowStart) +
         listBytes(regions.label) + listBytes(regions.regions) + listBytes(outline) +
         listBytes(quadFit.vertices) + listBytes(quadFit.pending) + listBytes(sides.stretches) +
         listBytes(sides.groups) + listBytes(holes.runs) + listBytes(holes.rowStart) +
         listBytes(holes.regions) + listBytes(holes.label) + listBytes(holes.holes) +
         listBytes(quadded) + listBytes(edges.points) + listBytes(edges.consented) +
         listBytes(edges.lows) + listBytes(edges.highs) + listBytes(edges.sorted) +
         listBytes(edges.residuals) + listBytes(edges.profile) + listBytes(accepted);
}

}  // namespace ostrel
