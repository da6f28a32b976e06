/*
 * Runs the grey, smoothing, edge and closing passes in a fixed order, each reading the buffer that
 * the pass before it wrote.
 */
#include "reference/filter_stages.h"

#include "reference/closing.h"
#include "reference/edge_detector.h"
#include "reference/gaussian_smooth.h"
#include "reference/grey_conversion.h"

namespace ostrel::reference {

void runFilters(ConstImageBuffer image, const WorkBuffers &buffers, int width, int height) {
  toGray(image, buffers.gray, width, height);
  gaussianSmooth(buffers.gray, buffers.smooth, width, height);
  detectEdges(buffers.smooth, buffers.edges, buffers.scratch, width, height);
  // The dilated map replaces what detectEdges left in scratch, and the erosion brings it back into
  // edges.
  dilate(buffers.edges, buffers.scratch, width, height);
  erode(buffers.scratch, buffers.edges, width, height);
}

}  // namespace ostrel::reference
