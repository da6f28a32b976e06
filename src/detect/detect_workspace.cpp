#include "detect/detect_workspace.h"

namespace ostrel {

namespace {

template <typename T>
std::size_t bytesOf(const std::vector<T> &v) {
  return v.capacity() * sizeof(T);
}

}  // namespace

std::size_t DetectWorkspace::bytesHeld() const {
  return bytesOf(grey.pixels) + bytesOf(tiles.means) + bytesOf(tiles.threshold) +
         bytesOf(tiles.distance) + bytesOf(tiles.sums) + bytesOf(tiles.rowLow) +
         bytesOf(tiles.rowHigh) + bytesOf(regions.rowBits) + bytesOf(regions.runs) +
         bytesOf(regions.rowStart) + bytesOf(regions.label) + bytesOf(regions.regions) +
         bytesOf(outline) + bytesOf(quadFit.vertices) + bytesOf(quadFit.pending) +
         bytesOf(edges.points) + bytesOf(edges.residuals) + bytesOf(edges.profile) +
         bytesOf(accepted);
}

}  // namespace ostrel
