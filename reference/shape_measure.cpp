/*
 * Gives each call a fresh CornerScratch, so no scratch contents pass from one loop to the next.
 */
#include "reference/shape_measure.h"

#include "shape/measure_shape.h"

namespace ostrel::reference {

bool measureShape(Shape &shape) {
  CornerScratch scratch;
  return measureShapeWith(shape, scratch);
}

bool acceptLoop(Shape &shape) {
  CornerScratch scratch;
  return acceptLoopWith(shape, scratch);
}

}  // namespace ostrel::reference
