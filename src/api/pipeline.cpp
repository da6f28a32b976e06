#include "api/pipeline.h"

#include "api/frame_arena.h"
#include "api/shape_search.h"
#include "filters/filter_chain.h"
#include "marker/orientation.h"

namespace ostrel {

namespace {

constexpr std::size_t cornersPerShape = 4;
constexpr std::size_t reportedShapes = 2;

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
  FrameArena &arena = frameArena();
  ShapeList &shapes = arena.shapes;
  recycleShapes(arena.contour, shapes);
  // Grey, smoothing, edges and closing straight into the trace buffer, then
  // the searches; runReferenceFilters and findShapes give the same trace
  // buffer and seeds one stage at a time.
  runFusedFiltersIntoTrace(image, buffers, width, height, arena.filterRows, arena.seeds);
  // Only the first two shapes are ever reported (and paired), so the
  // searches stop once they are found.
  findShapesInTrace(buffers.trace, arena.seeds.inScanOrder, shapes, width, arena.contour,
                    reportedShapes);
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
