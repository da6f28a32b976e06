#include "api/pipeline.h"

#include "contour/contour_search.h"
#include "marker/orientation.h"
#include "shape/measure_shape.h"

namespace ostrel {

namespace {

constexpr std::size_t cornersPerShape = 4;
constexpr std::size_t reportedShapes = 2;

void copyCorners(const ShapeList &shapes, std::int32_t *outX, std::int32_t *outY) {
  for (std::size_t s = 0; s < reportedShapes; ++s) {
    for (std::size_t i = 0; i < cornersPerShape; ++i) {
      const Point p = shapes[s].points[i];
      outX[s * cornersPerShape + i] = pointX(p);
      outY[s * cornersPerShape + i] = pointY(p);
    }
  }
}

}  // namespace

int runPipeline(PatternWorkspace &ws, const ImageView &frame, std::int32_t *outX,
                std::int32_t *outY) {
  reserveFrames(ws, frame.width, frame.height);
  ShapeList &shapes = ws.shapes;
  recycleShapes(ws.contour, shapes);
  // Grey, smoothing, edges and closing straight into the trace buffer, then
  // the searches: the trace buffer and seeds that the straightforward stages
  // and copy of reference/ make one stage at a time. The smoothing frame the
  // gradient reads beside the image's edge is zero (nullptr), as in the
  // stages' zero-filled buffers.
  runFusedFiltersIntoTrace(frame, nullptr, ws.trace.data(), ws.filterRows, ws.seeds);
  // Only the first two shapes are ever reported (and paired), so the
  // searches stop once they are found.
  findShapesInTrace(ws.trace.data(), ws.seeds.inScanOrder, shapes, frame.width, ws.contour,
                    ShapeMeasure{&ws.corners}, reportedShapes);
  pairShapes(shapes, frame, ws.matched);
  return reportCorners(shapes, outX, outY);
}

int reportCorners(const ShapeList &shapes, std::int32_t *outX, std::int32_t *outY) {
  if (shapes.size() < reportedShapes) return 0;
  // Every accepted shape carries four corners; the check keeps the copy from
  // ever reading past a shorter list.
  if (shapes[0].points.size() < cornersPerShape || shapes[1].points.size() < cornersPerShape) {
    return 0;
  }
  copyCorners(shapes, outX, outY);
  return 1;
}

}  // namespace ostrel
