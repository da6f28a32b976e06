#include "api/pipeline.h"

#include "contour/contour_search.h"
#include "filters/closing.h"
#include "filters/edge_detector.h"
#include "filters/gaussian_smooth.h"
#include "filters/grayscale.h"
#include "marker/orientation.h"

namespace ostrel {

namespace {

constexpr std::size_t cornersPerShape = 4;

void copyCorners(const ShapeList &shapes, std::int32_t *outX, std::int32_t *outY) {
  for (std::size_t s = 0; s < 2; ++s) {
    for (std::size_t i = 0; i < cornersPerShape; ++i) {
      const Point p = shapes[s].points[i];
      outX[s * cornersPerShape + i] = pointX(p);
      outY[s * cornersPerShape + i] = pointY(p);
    }
  }
}

}  // namespace

int runPipeline(const WorkBuffers &buffers, ConstImageBuffer image, int width, int height,
                std::int32_t *outX, std::int32_t *outY) {
  ShapeList shapes;
  toGray(image, buffers.gray, width, height);
  gaussianSmooth(buffers.gray, buffers.smooth, width, height);
  detectEdges(buffers.smooth, buffers.edges, buffers.scratch, width, height);
  dilate(buffers.edges, buffers.scratch, width, height);
  erode(buffers.scratch, buffers.edges, width, height);
  findShapes(buffers.edges, buffers.trace, shapes, width, height);
  pairShapes(shapes, image, width, height);

  if (shapes.size() < 2) return 0;
  // Every accepted shape carries four corners; the check keeps the copy from
  // ever reading past a shorter list.
  if (shapes[0].points.size() < cornersPerShape || shapes[1].points.size() < cornersPerShape) {
    return 0;
  }
  copyCorners(shapes, outX, outY);
  return 1;
}

}  // namespace ostrel
